// One look at the machine's serial ports for a whole construction.
//
// Every new device setting takes the machine's first serial port as its default, and a new
// configuration makes one for the processor and one for each operator panel: scanning the
// tty class and the registry that many times made up a noticeable part of opening a project.
#pragma once

namespace comm {

// While one lives, comm::serial_port_names() answers from one scan, made when the outermost
// snapshot was opened, instead of scanning again. Snapshots nest; the thread's own only
// (the GUI thread's, in practice).
class serial_port_snapshot {
public:
    serial_port_snapshot();
    serial_port_snapshot(const serial_port_snapshot&) = delete;
    serial_port_snapshot& operator=(const serial_port_snapshot&) = delete;
    ~serial_port_snapshot();
};

} // namespace comm
