// varnex: the window host. Loads the logic library from data/ beside this
// executable (never from the working directory), hands it every argument in
// order and the host services, and returns its exit code.
#include "captiontheme.h"
#include "systemcolorscheme.h"
#include "varnexhost.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace {

void setDarkCaption(void *display, uint64_t window, int dark) { host::setDarkCaption(display, window, dark != 0); }
int systemPrefersDark() { return host::systemPrefersDark() ? 1 : 0; }

const VarnexHostApi kHostApi{VARNEX_HOST_API_VERSION, &setDarkCaption, &systemPrefersDark};

#ifdef _WIN32
std::wstring executableFolder()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::string toUtf8(const wchar_t *arg)
{
    const int length = static_cast<int>(wcsnlen(arg, 32767));
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, arg, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {}; // an argument that cannot be converted is passed as empty
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, arg, length, out.data(), size, nullptr, nullptr);
    return out;
}
#else
std::string executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}
#endif

int run(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

#ifdef _WIN32
    const std::wstring library = executableFolder() + L"\\data\\app.dll";
    HMODULE handle = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) {
        std::fprintf(stderr, "varnex: cannot load the application library (error %lu)\n", GetLastError());
        return 1;
    }
    auto entry = reinterpret_cast<VarnexAppMainFn>(GetProcAddress(handle, VARNEX_APP_MAIN_SYMBOL));
#else
    const std::string library = executableFolder() + "/data/libapp.so";
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "varnex: cannot load the application library: %s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<VarnexAppMainFn>(dlsym(handle, VARNEX_APP_MAIN_SYMBOL));
#endif
    if (!entry) {
        std::fprintf(stderr, "varnex: %s has no entry point\n", VARNEX_APP_MAIN_SYMBOL);
        return 1;
    }
    // The library stays loaded until the process ends: Qt's static destructors run at exit.
    return entry(argc, argv.data(), &kHostApi);
}

} // namespace

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Started from a console: write there. Started from Explorer: no console unless debugging.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AllocConsole();
    FILE *unused = nullptr;
    freopen_s(&unused, "CONOUT$", "w", stdout);
    freopen_s(&unused, "CONOUT$", "w", stderr);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    const int code = run(std::move(args));
    CoUninitialize();
    return code;
}
#else
int main(int argc, char **argv)
{
    std::vector<std::string> args(argv, argv + argc);
    return run(std::move(args));
}
#endif
