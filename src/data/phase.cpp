/*
 * Gives each phase its display title; SCRATCH and CRAFT share one, so a title cannot be turned
 * back into a phase.
 */
#include "data/phase.h"

namespace lm {

std::string phase_title(Phase phase) {
    switch (phase) {
        case Phase::SELL: return "摆摊卖货";
        case Phase::BUY: return "购买原石";
        case Phase::SCRATCH: return "加工原石";
        case Phase::CRAFT: return "加工原石";
        case Phase::ITEM_SHOP: return "购买道具";
        case Phase::RENT: return "缴纳租金";
        case Phase::RESULT: return "结算";
    }
    return "";
}

}  // namespace lm
