/*
 * Decides whether a triplet is one the source implements and whether the current state allows it.
 * The check searches a table of inclusive state ranges linearly, one row per triplet. The strict
 * flag narrows two rows, MSG_DISABLEDS and MSG_CLOSEDS, to their lowest state.
 */
#include "outside/virtualscanner/state_table.h"

#include "scanner/twain.h"

namespace vscan {
namespace {

using namespace twain;

// One triplet with the inclusive range of states, from 3 to 7, in which it is allowed.
struct Rule {
  uint32_t dg;
  uint16_t dat;
  uint16_t msg;
  int lowest;
  int highest;
};

// Which states allow each triplet the source answers.
constexpr Rule kRules[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, 4, 4},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, 4, 4},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, 4, 7},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, 3, 7},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 3, 3},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 4, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 6, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 6, 6},
    {DG_CONTROL, DAT_STATUS, MSG_GET, 3, 7},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 4, 4},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 5, 6},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 6, 7},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, 4, 6},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, 4, 6},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, 4, 6},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 4, 4},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, 4, 4},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 6, 6},
};

}  // namespace

TripletCheck CheckTriplet(uint32_t dg, uint16_t dat, uint16_t msg, DsState state, bool strict) {
  const int s = static_cast<int>(state);
  for (const Rule& r : kRules) {
    if (r.dg != dg || r.dat != dat || r.msg != msg) continue;
    // The strict cut is applied to a copy, so the table itself stays as written.
    int highest = r.highest;
    if (strict && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS) highest = 5;
    if (strict && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) highest = 4;
    // For example, MSG_DISABLEDS in state 6 is allowed by its 5-to-6 row, but with strict the
    // highest becomes 5 and the answer is WrongState. A triplet found in no row is Unknown.
    return s >= r.lowest && s <= highest ? TripletCheck::Allowed : TripletCheck::WrongState;
  }
  return TripletCheck::Unknown;
}

}  // namespace vscan
