// A stand-in engine library for the loader tests: the real interface, built
// with a chosen interface fingerprint. It answers a listing with one entry so a
// test can tell that calls reach it; everything else reports NOT_SUPPORTED.
#include "relaycore.h"

#include <cstdlib>
#include <cstring>

namespace {
// Serves the relaycore C interface from plain C heap memory. Results are made with calloc and dup
// and handed to the caller, who gives each back through the matching free function, where the
// members go before the struct that holds them. A null return means success: rc_list_directory
// builds a real result, the trust calls just succeed, and the other operations return an error
// from unsupported(). Nothing is remembered between calls.
char *dup(const char *s) { return s ? strdup(s) : nullptr; }
// Builds a new error on each call, so every caller can free its own. calloc leaves details null,
// which rc_error_free passes to free without harm.
rc_error *unsupported()
{
    auto *e = static_cast<rc_error *>(calloc(1, sizeof(rc_error)));
    e->code = dup(RC_ERR_NOT_SUPPORTED);
    e->message = dup("This engine build has no protocol support");
    return e;
}
} // namespace

extern "C" {
// The caller gets a borrowed pointer here, unlike the strings inside results, and there is nothing
// to free.
const char *relaycore_interface_fingerprint(void) { return FAKE_FINGERPRINT; }
void rc_error_free(rc_error *e)
{
    // The struct pointer needs this check because its members are read below. The members need
    // none, since free accepts null.
    if (!e) return;
    free(e->code);
    free(e->message);
    free(e->details);
    free(e);
}
void rc_string_free(char *t) { free(t); }
void rc_file_list_free(rc_file_list *l)
{
    if (!l) return;
    // The entries are one block, but each entry owns its name and path, so the strings go first.
    // count has to match the allocated entries.
    for (size_t i = 0; i < l->count; ++i) {
        free(l->entries[i].name);
        free(l->entries[i].path);
    }
    free(l->entries);
    free(l);
}
void rc_test_result_free(rc_test_result *r)
{
    if (!r) return;
    free(r->message);
    free(r->trust_code);
    free(r->details);
    free(r);
}
void rc_command_result_free(rc_command_result *r)
{
    if (!r) return;
    free(r->stdout_data);
    free(r->stderr_data);
    free(r);
}
void rc_extract_result_free(rc_extract_result *r)
{
    if (!r) return;
    free(r->message);
    free(r->output);
    free(r);
}
void rc_shutdown(void) {}
void rc_set_connection_timeout(uint32_t) {}
// Ignores the connection, so it answers without a server. The entry's path is the requested path
// itself: listing "/x" gives the name "from-fake-engine" with the path "/x".
rc_error *rc_list_directory(const rc_connection *, const char *path, rc_file_list **out)
{
    auto *list = static_cast<rc_file_list *>(calloc(1, sizeof(rc_file_list)));
    list->count = 1;
    list->entries = static_cast<rc_file_entry *>(calloc(1, sizeof(rc_file_entry)));
    list->entries[0].name = dup("from-fake-engine");
    list->entries[0].path = dup(path);
    *out = list;
    return nullptr;
}
// The batch callback is never called; a caller sees only the error.
rc_error *rc_list_directory_batched(const rc_connection *, const char *, rc_list_batch_fn, void *)
{
    return unsupported();
}
rc_error *rc_get_current_directory(const rc_connection *, char **) { return unsupported(); }
rc_error *rc_test_connection(const rc_connection *, rc_test_result **) { return unsupported(); }
rc_error *rc_test_connection_with_key(const char *, uint16_t, const char *, const char *, const char *,
                                      rc_test_result **)
{
    return unsupported();
}
rc_error *rc_create_directory(const rc_connection *, const char *) { return unsupported(); }
rc_error *rc_delete_file(const rc_connection *, const char *) { return unsupported(); }
rc_error *rc_delete_directory(const rc_connection *, const char *) { return unsupported(); }
rc_error *rc_rename_item(const rc_connection *, const char *, const char *) { return unsupported(); }
rc_error *rc_upload_file(const rc_connection *, const char *, const char *, uint64_t *) { return unsupported(); }
rc_error *rc_download_file(const rc_connection *, const char *, const char *, uint64_t *) { return unsupported(); }
rc_error *rc_upload_file_tracked(const rc_connection *, const char *, const char *, uint64_t, const char *, uint64_t *)
{
    return unsupported();
}
rc_error *rc_download_file_tracked(const rc_connection *, const char *, const char *, uint64_t, const char *,
                                   uint64_t *)
{
    return unsupported();
}
rc_error *rc_upload_files(const rc_connection *, const rc_transfer_item *, size_t, const char *, rc_file_done_fn, void *)
{
    return unsupported();
}
rc_error *rc_download_files(const rc_connection *, const rc_transfer_item *, size_t, const char *, rc_file_done_fn,
                            void *)
{
    return unsupported();
}
rc_error *rc_get_remote_file_size(const rc_connection *, const char *, int *, uint64_t *) { return unsupported(); }
// Returns 0 and leaves both counters unwritten, so a caller must not read them after this result.
int rc_get_transfer_progress(const char *, uint64_t *, uint64_t *) { return 0; }
int rc_is_extract_supported(const char *) { return 0; }
rc_error *rc_extract_archive(const rc_connection *, const char *, const char *, rc_extract_result **)
{
    return unsupported();
}
rc_error *rc_execute_ssh_command(const rc_connection *, const char *, rc_command_result **) { return unsupported(); }
rc_error *rc_execute_ssh_script(const rc_connection *, const char *, const char *const *, size_t, rc_command_result **)
{
    return unsupported();
}
// Null means no error, so a caller that trusts a host before connecting can go on, though nothing
// is stored.
rc_error *rc_trust_host(const char *, uint16_t, const char *, const char *) { return nullptr; }
rc_error *rc_forget_trusted_host(const char *, uint16_t, const char *) { return nullptr; }
rc_error *rc_clear_trusted_hosts(void) { return nullptr; }
rc_error *rc_load_trusted_hosts(const rc_trusted_host *, size_t count, uint32_t *taken)
{
    // Claims that every host was accepted: a count of 3 sets taken to 3. A caller that does not
    // want the number may pass null.
    if (taken) *taken = static_cast<uint32_t>(count);
    return nullptr;
}
}
