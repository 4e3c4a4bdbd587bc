// The device protocol interface, its errors, and the helpers every device operation uses.
//
// Every exchange with a device (processor, panel, or an image file standing in for one)
// goes through a protocol. Every operation either completes or throws: transport failures
// and wrong replies become protocol::error subclasses through protocol::check, after the
// implementation has used up its tries.
#pragma once

#include "common/exception.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <string>
#include <vector>

class zelta7;
class process_hook;

class protocol {
public:
    // The result of one transaction, as frame readers and reply checks produce it.
    enum error_code : std::uint32_t {
        ok = 0,
        send_failed = 1,
        receive_failed = 2,
        timed_out = 3,
        bad_crc = 4,
        bad_format = 5,
        refused = 42,
        failed = 63,
    };

    class error : public exception {
    public:
        error(std::uint32_t code, const std::string& message);
        std::uint32_t code() const noexcept { return code_; }

    private:
        std::uint32_t code_;
    };

    // "Send error"
    class send_error : public error {
    public:
        send_error();
    };
    // "Receive error"
    class receive_error : public error {
    public:
        receive_error();
    };
    // "Timeout error"; thrown only by the TCP link when a connection does not come up.
    class timeout_error : public error {
    public:
        timeout_error();
    };
    // "Bad command CRC"
    class bad_cmd_crc : public error {
    public:
        bad_cmd_crc();
    };
    // "Bad command format"
    class bad_cmd_format : public error {
    public:
        bad_cmd_format();
    };
    // "Writing forbided": the device refused the command.
    class cmd_res_writing : public error {
    public:
        cmd_res_writing();
    };
    // "Command failed"
    class cmd_failed : public error {
    public:
        cmd_failed();
    };

    // Thrown when the process hook's step asks to stop. Deliberately derives from nothing,
    // so that no handler of program or standard errors swallows it.
    struct terminated {};

    explicit protocol(zelta7* root);
    protocol(const protocol&) = delete;
    protocol& operator=(const protocol&) = delete;
    virtual ~protocol();

    // Panel password write: 1 before the password block, 0 after it (see d1_guard).
    virtual void command_d1(std::uint8_t b) = 0;
    // Restarts the device after a configuration write: soft, or cold.
    virtual void restart(bool soft) = 0;
    // The device identification (version) bytes.
    virtual std::vector<std::uint8_t> read_id() = 0;
    // Makes the device store its module configuration.
    virtual void save_mod() = 0;
    // The module status block; empty when the protocol has none.
    virtual std::vector<std::uint8_t> read_module_stat() = 0;
    virtual void write_time(const boost::posix_time::ptime& local_time) = 0;
    virtual boost::posix_time::ptime read_time() = 0;
    // Keep-alive while debugging.
    virtual void pulse() = 0;
    // Fills buffer with size bytes of the device image starting at address.
    virtual void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) = 0;
    // Writes size bytes into the device image at address.
    virtual void write_memory(std::uint32_t address, const void* data, std::uint32_t size) = 0;
    virtual void clear_trends(const std::uint8_t* data, std::uint32_t count) = 0;
    virtual void command_d3() = 0;
    virtual void clear_arch() = 0;
    virtual void clear_stat(const std::uint8_t* data, std::uint32_t count,
                            std::uint32_t wait_ms) = 0;
    // Device configuration bytes; -1 when the protocol has none.
    virtual int read_flash_size();
    virtual int read_flash_kind();

    // Returns for ok; otherwise throws the exception of the code (cmd_failed for any code it
    // does not know, timed_out included).
    static void check(std::uint32_t code);

    // Stores the hook of the running operation; null shows no progress.
    void set_hook(process_hook* h) noexcept { hook = h; }

    // The configuration the protocol serves; may be null.
    zelta7* root;
    // The progress and interrupt hook of the running operation; set by the operation.
    process_hook* hook;

protected:
    // The point where an operation may be stopped: throws terminated when the hook's step
    // asks to stop.
    void check_step();
};

// Waits ms milliseconds on the calling thread, reporting whole seconds to the protocol's hook
// so that the window stays painted and an interrupt ends the wait at the next full second.
void protocol_wait(protocol& p, std::uint32_t ms);

// Reads as many bytes as data holds from the device image at address; empty reads nothing.
void read_memory_vector(protocol& p, std::uint32_t address, std::vector<std::uint8_t>& data);

// Brackets a panel password write: command_d1(1) now, command_d1(0) at the end of the scope,
// also when the guarded write fails (an error of the closing command is swallowed).
class d1_guard {
public:
    explicit d1_guard(protocol& p);
    d1_guard(const d1_guard&) = delete;
    d1_guard& operator=(const d1_guard&) = delete;
    ~d1_guard();

private:
    protocol& p_;
};
