#pragma once

// The long operations with the sign. Each holds the one line from its first
// request to its end, so that no other request can take over its replies.
enum class LineOperation {
    None,
    Connection,        // the port search and the connect sequence
    CollectorDownload, // the controller collector's records
    RadarDownload,     // the radar's data pages
    ControllerFirmware, // the controller's bootloader upload
    RadarFirmware,     // the radar's bootloader upload
    RadarVariables,    // the read-all and reset walks of the radar's variables
    MemoryDump,        // the memory map's dump
};

// Who holds the line. Only the holder gives it back; a disconnect or a new
// connection frees it whoever held it.
class LineOwner
{
public:
    LineOperation holder() const { return holder_; }
    bool held() const { return holder_ != LineOperation::None; }
    // The operation's first request; an operation may hand the line on to the
    // one it turns into (a connection to a sign without firmware becomes its upload).
    void take(LineOperation operation) { holder_ = operation; }
    // False, and nothing changed, when another operation holds the line.
    bool giveBack(LineOperation operation)
    {
        if (holder_ != operation || operation == LineOperation::None)
            return false;
        holder_ = LineOperation::None;
        return true;
    }
    void free() { holder_ = LineOperation::None; }
    // The one door of requests: the holder's own requests pass, and a short exchange
    // (None) only while the line is free. Anyone else's request is refused.
    bool admits(LineOperation requester) const { return requester == holder_; }

    // The operation as the log names it.
    static const char* logName(LineOperation operation)
    {
        switch (operation) {
        case LineOperation::None:
            return "a short exchange";
        case LineOperation::Connection:
            return "the connection";
        case LineOperation::CollectorDownload:
            return "the collector download";
        case LineOperation::RadarDownload:
            return "the radar download";
        case LineOperation::ControllerFirmware:
            return "the controller firmware upload";
        case LineOperation::RadarFirmware:
            return "the radar firmware upload";
        case LineOperation::RadarVariables:
            return "the radar variable walk";
        case LineOperation::MemoryDump:
            return "the memory dump";
        }
        return "?";
    }

    // Stopping it half-way may leave the sign without working firmware.
    static bool writesFirmware(LineOperation operation)
    {
        return operation == LineOperation::ControllerFirmware || operation == LineOperation::RadarFirmware;
    }
    // Its rows are in the table and not saved while it runs.
    static bool fillsTable(LineOperation operation)
    {
        return operation == LineOperation::CollectorDownload || operation == LineOperation::RadarDownload;
    }

private:
    LineOperation holder_ = LineOperation::None;
};
