// The protocol states of the data source and the triplets each state
// allows, in one place. The source itself knows states 3 (loaded, not
// open) to 7 (transferring).
#pragma once

#include <cstdint>

namespace vscan {

enum class DsState : int {
  Closed = 3,
  Open = 4,
  Enabled = 5,
  TransferReady = 6,
  Transferring = 7,
};

enum class TripletCheck {
  Allowed,
  Unknown,     // a triplet the source does not implement: TWCC_BADPROTOCOL
  WrongState,  // a known triplet in a state that does not allow it: TWCC_SEQERROR
};

// strict: MSG_DISABLEDS only in state 5 and MSG_CLOSEDS only in state 4.
// Otherwise a source that is asked to disable with pages pending (state 6)
// drops them, and one that is asked to close while enabled (states 5 to 7)
// winds down and closes: the source manager forgets it either way.
TripletCheck CheckTriplet(uint32_t dg, uint16_t dat, uint16_t msg, DsState state, bool strict);

}  // namespace vscan
