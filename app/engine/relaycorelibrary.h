#pragma once
// One loaded relaycore library: its functions resolved by name after the
// interface fingerprint was found equal to the header this build used.
#include "relaycore.h"

#include <QString>
#include <memory>

struct RelayCoreLibrary
{
    // Opens `file` (a path, or a bare name resolved by the system's library
    // search). Returns null and sets *error when the library cannot be opened,
    // lacks a function or has another interface fingerprint.
    static std::shared_ptr<RelayCoreLibrary> load(const QString &file, QString *error);
    ~RelayCoreLibrary();

    void *handle = nullptr;
    decltype(&relaycore_interface_fingerprint) interface_fingerprint = nullptr;
    decltype(&rc_error_free) error_free = nullptr;
    decltype(&rc_string_free) string_free = nullptr;
    decltype(&rc_file_list_free) file_list_free = nullptr;
    decltype(&rc_test_result_free) test_result_free = nullptr;
    decltype(&rc_command_result_free) command_result_free = nullptr;
    decltype(&rc_extract_result_free) extract_result_free = nullptr;
    decltype(&rc_shutdown) shutdown = nullptr;
    decltype(&rc_set_connection_timeout) set_connection_timeout = nullptr;
    decltype(&rc_list_directory) list_directory = nullptr;
    decltype(&rc_list_directory_batched) list_directory_batched = nullptr;
    decltype(&rc_get_current_directory) get_current_directory = nullptr;
    decltype(&rc_test_connection) test_connection = nullptr;
    decltype(&rc_test_connection_with_key) test_connection_with_key = nullptr;
    decltype(&rc_create_directory) create_directory = nullptr;
    decltype(&rc_delete_file) delete_file = nullptr;
    decltype(&rc_delete_directory) delete_directory = nullptr;
    decltype(&rc_rename_item) rename_item = nullptr;
    decltype(&rc_upload_file) upload_file = nullptr;
    decltype(&rc_download_file) download_file = nullptr;
    decltype(&rc_upload_file_tracked) upload_file_tracked = nullptr;
    decltype(&rc_upload_files) upload_files = nullptr;
    decltype(&rc_download_files) download_files = nullptr;
    decltype(&rc_download_file_tracked) download_file_tracked = nullptr;
    decltype(&rc_get_remote_file_size) get_remote_file_size = nullptr;
    decltype(&rc_get_transfer_progress) get_transfer_progress = nullptr;
    decltype(&rc_is_extract_supported) is_extract_supported = nullptr;
    decltype(&rc_extract_archive) extract_archive = nullptr;
    decltype(&rc_execute_ssh_command) execute_ssh_command = nullptr;
    decltype(&rc_execute_ssh_script) execute_ssh_script = nullptr;
    decltype(&rc_trust_host) trust_host = nullptr;
    decltype(&rc_forget_trusted_host) forget_trusted_host = nullptr;
    decltype(&rc_clear_trusted_hosts) clear_trusted_hosts = nullptr;
    decltype(&rc_load_trusted_hosts) load_trusted_hosts = nullptr;
    // Optional: null when the library has no log callback.
    decltype(&rc_set_log_callback) set_log_callback = nullptr;
};
