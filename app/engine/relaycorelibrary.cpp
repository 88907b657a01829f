/*
 * Loads a relaycore library at run time and fills a table of typed function pointers from it.
 * Three small helpers hide the difference between the Windows and the dlopen calls, and load()
 * uses them in a fixed order: open, compare the interface fingerprint, resolve the required
 * functions, then look up the optional one. A failure at one of the first three steps closes the
 * library again and yields null with a message, so callers never receive a partly filled table.
 */
#include "relaycorelibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
// Gives null on failure and writes the system's reason to *error, which is not checked for null;
// on success *error is left as it was.
void *openLibrary(const QString &file, QString *error)
{
#ifdef _WIN32
    // utf16() is null-terminated and wchar_t has 16 bits on Windows, which is what makes this cast
    // work.
    void *h = LoadLibraryW(reinterpret_cast<const wchar_t *>(file.utf16()));
    if (!h) *error = QStringLiteral("Cannot load %1 (error %2)").arg(file).arg(GetLastError());
    return h;
#else
    // RTLD_NOW binds the library's undefined symbols here, so an unmet dependency fails the load
    // instead of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void *h = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) *error = QString::fromLocal8Bit(dlerror());
    return h;
#endif
}

// Null when the library doesn't export the name; load() decides whether that is fatal.
void *symbol(void *handle, const char *name)
{
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

void closeLibrary(void *handle)
{
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}
} // namespace

std::shared_ptr<RelayCoreLibrary> RelayCoreLibrary::load(const QString &file, QString *error)
{
    void *handle = openLibrary(file, error);
    if (!handle) return nullptr;
    auto lib = std::make_shared<RelayCoreLibrary>();
    lib->handle = handle;

    // Looked up and compared before any other function, because the pointer types below come from
    // the header of this build. With a different interface, the casts would still compile but
    // calls could pass the wrong arguments.
    lib->interface_fingerprint =
        reinterpret_cast<decltype(lib->interface_fingerprint)>(symbol(handle, "relaycore_interface_fingerprint"));
    if (!lib->interface_fingerprint) {
        *error = file + QStringLiteral(": not a relaycore library (no interface fingerprint)");
        // Each failure path must close the handle itself, since the destructor of RelayCoreLibrary
        // doesn't.
        closeLibrary(handle);
        return nullptr;
    }
    const QString found = QString::fromUtf8(lib->interface_fingerprint());
    const QString expected = QStringLiteral(RELAYCORE_INTERFACE_FINGERPRINT);
    // The texts must be equal; there is no notion of a newer but compatible interface.
    if (found != expected) {
        *error = file + QStringLiteral(": interface fingerprint %1 differs from the expected %2").arg(found, expected);
        closeLibrary(handle);
        return nullptr;
    }

    // Resolving goes on after a miss, and each miss overwrites *error. If rc_shutdown and
    // rc_trust_host are both absent, the message names rc_trust_host, the later one.
    bool complete = true;
    // The cast target is taken from the field itself, so a pointer always gets the type its header
    // declaration has.
    auto resolve = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol(handle, name));
        if (!fn) {
            complete = false;
            *error = file + QStringLiteral(": missing function ") + QLatin1String(name);
        }
    };
    // A new required function needs both a field in the struct and a line here; a field without
    // one stays null although load() succeeds.
    resolve(lib->error_free, "rc_error_free");
    resolve(lib->string_free, "rc_string_free");
    resolve(lib->file_list_free, "rc_file_list_free");
    resolve(lib->test_result_free, "rc_test_result_free");
    resolve(lib->command_result_free, "rc_command_result_free");
    resolve(lib->extract_result_free, "rc_extract_result_free");
    resolve(lib->shutdown, "rc_shutdown");
    resolve(lib->set_connection_timeout, "rc_set_connection_timeout");
    resolve(lib->list_directory, "rc_list_directory");
    resolve(lib->list_directory_batched, "rc_list_directory_batched");
    resolve(lib->get_current_directory, "rc_get_current_directory");
    resolve(lib->test_connection, "rc_test_connection");
    resolve(lib->test_connection_with_key, "rc_test_connection_with_key");
    resolve(lib->create_directory, "rc_create_directory");
    resolve(lib->delete_file, "rc_delete_file");
    resolve(lib->delete_directory, "rc_delete_directory");
    resolve(lib->rename_item, "rc_rename_item");
    resolve(lib->upload_file, "rc_upload_file");
    resolve(lib->download_file, "rc_download_file");
    resolve(lib->upload_file_tracked, "rc_upload_file_tracked");
    resolve(lib->upload_files, "rc_upload_files");
    resolve(lib->download_files, "rc_download_files");
    resolve(lib->download_file_tracked, "rc_download_file_tracked");
    resolve(lib->get_remote_file_size, "rc_get_remote_file_size");
    resolve(lib->get_transfer_progress, "rc_get_transfer_progress");
    resolve(lib->is_extract_supported, "rc_is_extract_supported");
    resolve(lib->extract_archive, "rc_extract_archive");
    resolve(lib->execute_ssh_command, "rc_execute_ssh_command");
    resolve(lib->execute_ssh_script, "rc_execute_ssh_script");
    resolve(lib->trust_host, "rc_trust_host");
    resolve(lib->forget_trusted_host, "rc_forget_trusted_host");
    resolve(lib->clear_trusted_hosts, "rc_clear_trusted_hosts");
    resolve(lib->load_trusted_hosts, "rc_load_trusted_hosts");
    if (!complete) {
        closeLibrary(handle);
        return nullptr;
    }
    // Optional: libraries without it load all the same, their diagnostics unheard.
    lib->set_log_callback = reinterpret_cast<decltype(lib->set_log_callback)>(symbol(handle, "rc_set_log_callback"));
    return lib;
}

RelayCoreLibrary::~RelayCoreLibrary()
{
    // A loaded engine stays mapped for the rest of the process: worker
    // threads may still be returning from it when the last reference goes.
}
