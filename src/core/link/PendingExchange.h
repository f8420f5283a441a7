#pragma once

#include "link/LineOperation.h"

#include <cstdint>
#include <functional>

// The reply-routing closures: a memory block (address and 16 data bytes) and its length,
// or an acknowledge without arguments. Empty means not armed.
using MemoryReadCallback = std::function<void(const uint8_t* block, int length)>;
using ReplyCallback = std::function<void()>;

// What the exchange in hand with the sign has armed besides its awaited reply
// (TimeOut's Tag): who asked, which step of its chain follows, the closures its
// reply goes to. The link owns one; it is
// cleared whole when the exchange ends by its timeout, by a new exchange the
// user starts or by a disconnect, so nothing armed outlives its exchange.
struct PendingExchange
{
    // ---- closures
    // The block of the memory read in hand.
    MemoryReadCallback OnBlock;
    // The acknowledge of a memory write or a radar variable request, and the radar's refusal.
    ReplyCallback OnAck;
    ReplyCallback OnFail;
    // The end of a chain ('n' of an identification, 'p' of a parameter write) that a dialog took over.
    ReplyCallback OnChainEnd;
    // Address of the memory read in hand, -1 none: a block of another address is no answer to it.
    int32_t MemoryReadAddress = -1;

    // ---- who asked, and which step of the chain follows
    bool ParamFormRead = false;
    bool FwServiceRead = false;
    bool StoreReadByUser = false;
    bool IdentReadByUser = false;
    // The 'N' in hand is the one after a restart: its answer, or its timeout, ends the wait for it.
    bool RestartIdentification = false;
    bool FactoryResetPending = false;
    // An 'R' whose 'r' ends the chain: no schedules follow.
    bool GeneralParamsAloneWrite = false;
    // The connection's 'F', asked for the record size alone.
    bool ConnectSequence = false;
    // The write's 'F', asked for the record size alone: its 'f' goes on with 'H'.
    bool RowSizeProbe = false;
    // The dialog's read asks 'F' for the record size alone (the sign's schedule is off).
    bool RowSizeRead = false;
    // The reply the parameter chain waits for next (0: none).
    uint8_t AwaitedChainReply = 0;
    // The radar information asked from the menu: shown in a box, paging mode untouched.
    bool RadarInfoRequested = false;
    // The radar information asked by a download: its pages follow in the mode it tells.
    bool RadarPagesAfterInfo = false;

    // ---- the operation the request in hand went out for (None: a short exchange); the
    // handler of its reply sends the chain's next step as that operation
    LineOperation Operation = LineOperation::None;

    void clear() { *this = PendingExchange{}; }
};
