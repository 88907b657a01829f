/*
 * relaycore: the transfer engine of Varnex, behind a plain C interface.
 *
 * Every operation carries the full connection parameters; the engine may keep
 * authenticated sessions pooled inside and reuse them for later calls.
 * All functions are thread-safe and may run concurrently; all of them block
 * until done except those marked "returns at once". Callers run the blocking
 * ones on worker threads.
 *
 * Ownership: every pointer the engine hands out (errors, strings, lists,
 * result records) belongs to the caller and is released with the matching
 * rc_*_free function. Pointers handed in are only read during the call.
 * Strings are UTF-8 and NUL-terminated.
 *
 * Errors: a function that can fail returns NULL on success or an rc_error.
 * Codes are stable texts (see RC_ERR_* below; the list only grows). Messages
 * are plain sentences meant for the user and never contain a password.
 * Trust failures carry JSON details:
 *   {"host": text, "port": integer, "fingerprint": text,
 *    "expected"?: text, "keyType"?: text, "subject"?: text,
 *    "issuer"?: text, "reason"?: text, "bastion"?: true}
 *
 * Interface fingerprint: relaycore_interface_fingerprint() returns the
 * SHA-256 of this header as built into the library. The application refuses
 * a library whose fingerprint differs from the header it was built with, so
 * any change here must rebuild both sides.
 */
#ifndef RELAYCORE_H
#define RELAYCORE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(RELAYCORE_BUILDING)
#define RC_API __declspec(dllexport)
#else
#define RC_API __declspec(dllimport)
#endif
#else
#define RC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes. */
#define RC_ERR_NOT_INITIALIZED "NOT_INITIALIZED"     /* engine not loaded (used by the application's loader) */
#define RC_ERR_INVALID_ARGUMENT "INVALID_ARGUMENT"   /* bad parameter, e.g. CR/LF in an FTP path, unknown protocol */
#define RC_ERR_CONNECTION_FAILED "CONNECTION_FAILED" /* refused, unreachable, name not resolved, dropped */
#define RC_ERR_TIMEOUT "TIMEOUT"                     /* connect or a stalled read exceeded the time-out */
#define RC_ERR_AUTH_FAILED "AUTH_FAILED"             /* wrong password, key refused, wrong key pass phrase */
#define RC_ERR_NOT_FOUND "NOT_FOUND"                 /* remote or local path does not exist */
#define RC_ERR_PERMISSION_DENIED "PERMISSION_DENIED"
#define RC_ERR_ALREADY_EXISTS "ALREADY_EXISTS"
#define RC_ERR_NOT_EMPTY "NOT_EMPTY"                 /* delete_directory on a directory with entries */
#define RC_ERR_NOT_SUPPORTED "NOT_SUPPORTED"         /* operation not offered for this protocol */
#define RC_ERR_IO_ERROR "IO_ERROR"                   /* local file or remote I/O failure */
#define RC_ERR_PROTOCOL_ERROR "PROTOCOL_ERROR"       /* unexpected server answer */
#define RC_ERR_HOST_KEY_UNKNOWN "HOST_KEY_UNKNOWN"   /* SSH host key not in the trusted set */
#define RC_ERR_HOST_KEY_MISMATCH "HOST_KEY_MISMATCH" /* SSH host key differs from the trusted one */
#define RC_ERR_CERT_UNTRUSTED "CERT_UNTRUSTED"       /* TLS certificate neither CA-verified nor pinned */
#define RC_ERR_CERT_MISMATCH "CERT_MISMATCH"         /* TLS certificate differs from the pinned one */

/* Trust kinds (wire names). */
#define RC_KIND_HOST_KEY "ssh"
#define RC_KIND_CERTIFICATE "tls"

typedef struct rc_error
{
    char *code;    /* one of RC_ERR_* */
    char *message; /* for the user */
    char *details; /* JSON text or NULL */
} rc_error;

/* The one bastion an SSH connection goes through (OpenSSH's ProxyJump):
 * the engine logs in to it, opens a forwarded channel to the target and runs
 * the target's SSH session inside it. Its host key is checked against the
 * trusted set under its own host and port before any password or key is
 * offered to it, exactly like a target's. Fields as in rc_connection. */
typedef struct rc_jump_host
{
    const char *host;
    uint16_t port;
    const char *username;
    const char *password; /* "" when none */
    const char *key_path; /* NULL when not used */
    const char *key_passphrase;
    int use_agent; /* 0 or 1 */
} rc_jump_host;

/* Connection parameters. protocol: "sftp", "ftps" or "ftp" (any letter case).
 * password: "" when none. key_path / key_passphrase: NULL when not used;
 * a key is only used with sftp.
 * use_agent: 1 offers the identities of the running ssh-agent (the socket
 * named by SSH_AUTH_SOCK) before the key file and the password; without a
 * reachable agent that step is skipped. sftp only.
 * jump: NULL, or the bastion to go through (sftp only). A trust failure met
 * at the bastion carries "bastion": true in its details, with the bastion's
 * host, port and fingerprint.
 * Callers zero-initialise the struct, so fields added at its end stay off. */
typedef struct rc_connection
{
    const char *host;
    uint16_t port;
    const char *protocol;
    const char *username;
    const char *password;
    const char *key_path;
    const char *key_passphrase;
    int use_agent;
    const rc_jump_host *jump;
} rc_connection;

typedef struct rc_file_entry
{
    char *name;       /* one path component: never empty, ".", ".." or containing "/" */
    char *path;       /* full remote path */
    int is_directory; /* 0 or 1 */
    uint64_t size;
    int has_modified;     /* 0 or 1 */
    int64_t modified;     /* seconds since 1970-01-01 UTC */
    int has_permissions;  /* 0 or 1 */
    uint32_t permissions; /* mode bits as the server reports them (may include file type bits) */
} rc_file_entry;

typedef struct rc_file_list
{
    size_t count;
    rc_file_entry *entries;
} rc_file_list;

typedef struct rc_test_result
{
    int success; /* 0 or 1 */
    char *message;
    int has_latency; /* 0 or 1 */
    uint64_t latency_ms;
    char *trust_code; /* one of the four trust codes, or NULL */
    char *details;    /* JSON details of a trust failure, or NULL */
} rc_test_result;

typedef struct rc_command_result
{
    int exit_code;     /* -1 when the command was killed by a signal or no status came */
    char *stdout_data; /* exactly as sent by the server; NUL-terminated for convenience */
    size_t stdout_len;
    char *stderr_data;
    size_t stderr_len;
} rc_command_result;

typedef struct rc_extract_result
{
    int success; /* 0 or 1 */
    char *message;
    char *output;
} rc_extract_result;

typedef struct rc_trusted_host
{
    const char *host;
    uint16_t port;
    const char *kind; /* RC_KIND_HOST_KEY or RC_KIND_CERTIFICATE */
    const char *fingerprint;
} rc_trusted_host;

/* Diagnostics: what the engine meets on the way (refused connections, failed
 * log-ins, libssh's warnings, broken pooled connections it replaces, clean-up
 * that failed) as single lines of text for the host's log. Without a callback
 * they are dropped. Lines never contain passwords, pass phrases or key
 * material. */
typedef enum rc_log_level { RC_LOG_DEBUG = 0, RC_LOG_INFO = 1, RC_LOG_WARNING = 2, RC_LOG_ERROR = 3 } rc_log_level;

/* message: one line, UTF-8, valid only during the call. Called on whichever
 * thread the engine works on, possibly on several at once. Lines the engine
 * would log while the callback runs on the same thread are dropped. */
typedef void (*rc_log_fn)(rc_log_level level, const char *message, void *user);

/* Stable forever: the loader calls this first. */
RC_API const char *relaycore_interface_fingerprint(void);

RC_API void rc_error_free(rc_error *error);
RC_API void rc_string_free(char *text);
RC_API void rc_file_list_free(rc_file_list *list);
RC_API void rc_test_result_free(rc_test_result *result);
RC_API void rc_command_result_free(rc_command_result *result);
RC_API void rc_extract_result_free(rc_extract_result *result);

/* Closes every pooled session. Optional; safe to call more than once. */
RC_API void rc_shutdown(void);

/* Registers the log callback; fn NULL unregisters. Callable at any time
 * from any thread. When it returns, the previous callback is not running and
 * is never called again (it waits for a call under way). Has no effect when
 * called from inside the callback. */
RC_API void rc_set_log_callback(rc_log_fn fn, void *user);

/* Seconds allowed for connecting and for a stalled read. Returns at once. */
RC_API void rc_set_connection_timeout(uint32_t seconds);

RC_API rc_error *rc_list_directory(const rc_connection *conn, const char *path, rc_file_list **out);
RC_API rc_error *rc_get_current_directory(const rc_connection *conn, char **out);
/* A part of a listing under way: `count` entries, valid only during the
 * call. Return 0 to go on, anything else to stop the listing early. */
typedef int (*rc_list_batch_fn)(const rc_file_entry *entries, size_t count, void *user);

/* rc_list_directory that hands the entries over as they arrive, in the
 * server's order, so that a large folder can be shown before it is read to
 * the end: the first batch as soon as the server's first answer is read,
 * later ones gathered for about a tenth of a second (FTP hands the whole
 * listing over as one batch). fn runs on the calling thread, never after the
 * call returned, at least once when the call succeeds (perhaps with count 0).
 * Stopping early is not an error. When an error is returned, the batches
 * already handed over were only part of the folder. */
RC_API rc_error *rc_list_directory_batched(const rc_connection *conn, const char *path, rc_list_batch_fn fn,
                                           void *user);

/* Trust failures, refused logins and unreachable servers are reported in the
 * result (success 0), not as an rc_error; rc_error is left for invalid
 * arguments. */
RC_API rc_error *rc_test_connection(const rc_connection *conn, rc_test_result **out);
RC_API rc_error *rc_test_connection_with_key(const char *host, uint16_t port, const char *username,
                                             const char *key_path, const char *key_passphrase, rc_test_result **out);

RC_API rc_error *rc_create_directory(const rc_connection *conn, const char *path);
RC_API rc_error *rc_delete_file(const rc_connection *conn, const char *path);
/* Removes an empty directory; a directory with entries fails with RC_ERR_NOT_EMPTY. */
RC_API rc_error *rc_delete_directory(const rc_connection *conn, const char *path);
RC_API rc_error *rc_rename_item(const rc_connection *conn, const char *old_path, const char *new_path);

/* Untracked transfers start at byte 0 and replace the target. A download
 * writes a hidden temporary file beside the target (".<name>.partial-XXXXXX")
 * and renames it over the target only when complete: on failure the target is
 * as it was and the temporary file is gone. *bytes: bytes at the destination. */
RC_API rc_error *rc_upload_file(const rc_connection *conn, const char *local_path, const char *remote_path,
                                uint64_t *bytes);
RC_API rc_error *rc_download_file(const rc_connection *conn, const char *remote_path, const char *local_path,
                                  uint64_t *bytes);

/* Tracked transfers start at `offset`: a download writes exactly local_path
 * (0 included: then it is rewritten from the start), keeps the first `offset`
 * bytes of the local file and appends from there, and keeps what it wrote when
 * it fails, for a later resumption; an upload keeps the first
 * `offset` bytes of the remote file and writes from there. Progress is
 * published under transfer_id (bytes at the destination, offset included).
 * *bytes: bytes at the destination when done. */
RC_API rc_error *rc_upload_file_tracked(const rc_connection *conn, const char *local_path, const char *remote_path,
                                        uint64_t offset, const char *transfer_id, uint64_t *bytes);
RC_API rc_error *rc_download_file_tracked(const rc_connection *conn, const char *remote_path, const char *local_path,
                                          uint64_t offset, const char *transfer_id, uint64_t *bytes);

/* rc_upload_file_tracked that also tells how it started: *restarted (may be
 * NULL) is 1 when the server refused to resume (FTP servers that answer
 * APPE with "451 Append/Restart not permitted") and the upload began again
 * at byte 0 on this call, else 0. rc_upload_file_tracked restarts the same
 * way without saying so. */
RC_API rc_error *rc_upload_file_tracked_ex(const rc_connection *conn, const char *local_path, const char *remote_path,
                                           uint64_t offset, const char *transfer_id, uint64_t *bytes, int *restarted);

/* Many files in one call: one session, requests pipelined across files (the
 * next file is opened while the previous one's data is in flight), so that a
 * thousand small files cost little more than their round trips. */
typedef struct rc_transfer_item
{
    const char *local_path;
    const char *remote_path;
} rc_transfer_item;

/* How one file of a many-files call ended. Valid only during the callback.
 * index: into the items handed in (tree calls: the order files were met);
 * local_path / remote_path: the file's paths; error: NULL when it arrived
 * whole, else why it did not (the call goes on with the next file). */
typedef struct rc_file_result
{
    size_t index;
    const char *local_path;
    const char *remote_path;
    uint64_t bytes;
    const rc_error *error;
} rc_file_result;

/* Runs on the calling thread once per file, in the order files end. Return 0
 * to go on, anything else to stop: files not begun are not reported, the
 * call returns NULL. */
typedef int (*rc_file_done_fn)(const rc_file_result *result, void *user);

/* Every item's whole file, start to end, replacing the target; a download
 * writes a temporary file beside its target and renames it when complete,
 * as rc_download_file does. Progress under transfer_id (may be NULL): bytes
 * of the whole call at the destination and the sum of the sizes known.
 * One file's failure is reported through fn and the call goes on; the call
 * itself fails only when it cannot go on at all (login, trust, connection
 * lost for good), after reporting the files that ended before. */
RC_API rc_error *rc_upload_files(const rc_connection *conn, const rc_transfer_item *items, size_t count,
                                 const char *transfer_id, rc_file_done_fn fn, void *user);
RC_API rc_error *rc_download_files(const rc_connection *conn, const rc_transfer_item *items, size_t count,
                                   const char *transfer_id, rc_file_done_fn fn, void *user);

/* A whole folder tree: every folder beneath the root made at the destination
 * (empty ones too, the root included), then every file as above. Symbolic
 * links are never followed (each one is reported through fn with
 * RC_ERR_NOT_SUPPORTED). A name that cannot live at the destination (a
 * local name with "/", "\", "..", control characters) is reported, never
 * written elsewhere. The paths in each result are the file's full paths. */
RC_API rc_error *rc_upload_tree(const rc_connection *conn, const char *local_root, const char *remote_root,
                                const char *transfer_id, rc_file_done_fn fn, void *user);
RC_API rc_error *rc_download_tree(const rc_connection *conn, const char *remote_root, const char *local_root,
                                  const char *transfer_id, rc_file_done_fn fn, void *user);

/* *exists is 0 when the file does not exist (then no error is returned). */
RC_API rc_error *rc_get_remote_file_size(const rc_connection *conn, const char *path, int *exists, uint64_t *size);

/* Returns at once: 1 and fills the counters when progress is known for the
 * id, 0 otherwise. */
RC_API int rc_get_transfer_progress(const char *transfer_id, uint64_t *transferred, uint64_t *total);

/* Returns at once: 1 when archives can be extracted for the protocol. */
RC_API int rc_is_extract_supported(const char *protocol);

/* destination: NULL extracts beside the archive. */
RC_API rc_error *rc_extract_archive(const rc_connection *conn, const char *archive_path, const char *destination,
                                    rc_extract_result **out);

/* Runs one command over SSH (conn->protocol is ignored). A non-zero exit
 * status is a result, not an error. */
RC_API rc_error *rc_execute_ssh_command(const rc_connection *conn, const char *command, rc_command_result **out);

/* Runs a POSIX sh script over SSH (conn->protocol is ignored) with args[0..nargs)
 * as its positional parameters "$1", "$2", ... The only command line the
 * server's login shell reads is the fixed "sh -s"; the values and the script
 * travel on the channel's standard input, so no value is ever parsed by the
 * login shell, whichever it is (sh, bash, fish, tcsh, ...). The script runs
 * with standard input from /dev/null. Use this for every command built from
 * data (paths, names, modes); rc_execute_ssh_command is for text the user
 * typed as a command. Result as for rc_execute_ssh_command. */
RC_API rc_error *rc_execute_ssh_script(const rc_connection *conn, const char *script, const char *const *args,
                                       size_t nargs, rc_command_result **out);

/* Trusted-host set; host names compare case-insensitively. */
RC_API rc_error *rc_trust_host(const char *host, uint16_t port, const char *kind, const char *fingerprint);
RC_API rc_error *rc_forget_trusted_host(const char *host, uint16_t port, const char *kind);
RC_API rc_error *rc_clear_trusted_hosts(void);
/* Replaces the whole set with the entries; *taken: how many were accepted
 * (entries with an empty host or fingerprint or an unknown kind are skipped). */
RC_API rc_error *rc_load_trusted_hosts(const rc_trusted_host *hosts, size_t count, uint32_t *taken);

#ifdef __cplusplus
}
#endif

#endif /* RELAYCORE_H */
