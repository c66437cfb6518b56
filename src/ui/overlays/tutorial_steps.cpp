/*
 * Maps a snapshot of facts to the one tutorial step that applies, without keeping any state. The
 * phase picks a group of rules, and within a group the first matching condition wins, so the order
 * of the tests is the order of the lesson. Going back in the game therefore brings an earlier step
 * back.
 */
#include "ui/overlays/tutorial_steps.h"

#include "systems/runtime/tutorial_stones.h"

namespace lm {

namespace {

std::string with_index(const char* prefix, int64_t index) { return prefix + std::to_string(index); }

// The id counts the purchase, buy_1 and then buy_2. Both steps share a target name, so the
// differing id is what tells the overlay to rebuild its card.
TutorialSteps::Step buy_step(const TutorialSteps::Facts& facts) {
    const std::string allowed = with_index("buy_stone:", facts.buy_target_index);
    const std::string id = with_index("buy_", facts.owned_stones + 1);
    if (facts.owned_stones == 0) {
        return {id, "买下这块", "点这块原石，把它买下来。买到的料会先放进你的手里。", allowed,
                "TutorialTargetBuyStone"};
    }
    return {id, "再买一块", "再买下这块原石。等会儿一起带去加工。", allowed, "TutorialTargetBuyStone"};
}

// From an empty hand the order is loupe, loupe_close, buy_1, buy_2, buy_continue. The loupe steps
// apply only before the first purchase, so buying a stone skips whatever is left of them.
TutorialSteps::Step buy_phase(const TutorialSteps::Facts& facts) {
    if (facts.owned_stones >= 2) {
        return {"buy_continue", "去加工", "两块料都到手了。点这里进入加工。", "buy_continue",
                "TutorialTargetBuyContinue"};
    }
    if (facts.owned_stones == 0 && !facts.loupe_used) {
        return {"loupe", "先打灯看看", "点打灯，可以先看这块料的透光和明显裂相。",
                with_index("loupe:", facts.buy_target_index), "TutorialTargetLoupe"};
    }
    // Needs the card to be open, so the guide does not wait for a close button that is not on
    // screen.
    if (facts.owned_stones == 0 && !facts.loupe_closed && facts.loupe_card_open) {
        return {"loupe_close", "看完收好", "打灯结果会告诉你这块料看到的结构。点这里回到买料。", "loupe_close",
                "TutorialTargetLoupeClose"};
    }
    return buy_step(facts);
}

TutorialSteps::Step scratch_phase(const TutorialSteps::Facts& facts) {
    // A waiting bid comes before any scratching advice, whichever stone is selected.
    if (facts.bid_pending) {
        return {"collector", "有人出价了", "藏家想直接收走这块料。点成交，换成现金。", "collector_accept",
                "TutorialTargetCollectorAccept"};
    }
    const bool craft_stone = facts.selected_stone_seed == TutorialStones::CRAFT_STONE_SEED;
    // With the slider at 0.5 the step is brush_open while the popover is shut and brush_adjust
    // once it is open; from 0.86 on, scratching follows. Tested before the opened ratio, so
    // shrinking the brush again brings these steps back.
    if (craft_stone && facts.brush_slider < TutorialSteps::BRUSH_TARGET_SLIDER) {
        if (!facts.brush_popover_open) {
            return {"brush_open", "打开笔刷", "点石头窗口右上的笔刷按钮，打开笔刷大小滑条。", "brush_open",
                    "TutorialTargetBrushTool"};
        }
        return {"brush_adjust", "调大笔刷", "把滑条往“大”的方向拖，笔刷会一次刮开更大范围。", "brush",
                "TutorialTargetBrushSlider"};
    }
    if (craft_stone && facts.selected_opened_ratio >= 1.0) {
        return {"scratch_done", "去下模制作", "这块料已经看清楚了。点这里进入下模制作。", "craft_toggle",
                "TutorialTargetCraftToggle"};
    }
    if (facts.selected_stone_seed == TutorialStones::COLLECTOR_STONE_SEED) {
        return {"scratch_collector_stone", "先开一点", "按住石头刮开表皮。露出的玉肉会影响当前价格。", "scratch",
                "TutorialTargetStoneView"};
    }
    // Also the fallback for any other seed, including -1 when no stone is selected.
    return {"scratch_craft_stone", "刮完整块料", "继续刮石，把这块料完整打开。", "scratch",
            "TutorialTargetStoneView"};
}

}  // namespace

TutorialSteps::Step TutorialSteps::step(const Facts& facts) {
    switch (facts.phase) {
        case Phase::BUY: return buy_phase(facts);
        case Phase::SCRATCH: return scratch_phase(facts);
        case Phase::CRAFT:
            // A finished piece is tested first, so the guide moves on to leaving even if
            // production would still be possible.
            if (facts.selected_processed) {
                const char* body = "首饰做好了，已经摆进展柜。点这里收摊，拿去卖。";
                // The text is the same either way; only the button differs, as the prompt brings
                // its own confirm button.
                if (facts.complete_prompt_open) {
                    return {"craft_done_prompt", "去开摊", body, "processing_complete_confirm",
                            "TutorialTargetProcessingCompleteConfirm"};
                }
                return {"craft_done", "去开摊", body, "processing_exit", "ProcessingExitButton"};
            }
            if (facts.can_produce) {
                return {"produce", "下刀制作", "位置已经摆好。点这里把玉料做成首饰。", "produce",
                        "TutorialTargetProduce"};
            }
            // The action key comes out as "mold:2", tying the step to the recommended blueprint.
            return {"craft", "放上无事牌", "选择无事牌，把它放进玉肉范围里。模具放好后才能制作。",
                    with_index("mold:", RECOMMENDED_BLUEPRINT_ID), "TutorialTargetMold"};
        case Phase::SELL:
            // Without an offer the guide points at moving on to the rent; with one, at accepting
            // it.
            if (!facts.customer_offer) {
                return {"sell_continue", "去交租", "首饰已经卖出。点这里去交今天的租。", "sell_continue",
                        "TutorialTargetSellContinue"};
            }
            return {"sell", "成交卖货", "客人已经出价。点成交，把首饰换成现金。", "sell_accept",
                    "TutorialTargetSellAccept"};
        case Phase::RENT:
            return {"rent", "交今天的租", "收摊前要交租。交完租，今天就结束了。", "rent_pay", "TutorialTargetRentPay"};
        case Phase::ITEM_SHOP:
            return {"unused_shop", "第一天完成", "教程不会进入道具铺。交租后会直接结算。", "shop_continue",
                    "TutorialTargetShopContinue"};
        case Phase::RESULT: break;
    }
    // The empty step for RESULT, on which the overlay is taken down.
    return {};
}

}  // namespace lm
