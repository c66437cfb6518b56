// One blueprint mould placed on a stone: where it sits, how it is turned and scaled, and what its last
// evaluation found. Owned by its StoneData (in placement order); the mould operations fill it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/json_reader.h"
#include "data/craft_fit_result.h"
#include "data/craft_shape_evaluation.h"
#include "engine/core/vec2f.h"

namespace lm {

class CraftShapeData {
public:
    // Fit reasons shared by the fit-only and the full evaluation ("" when the mould fits).
    static constexpr const char* FIT_REASON_NO_BLUEPRINT = "缺少模具";
    static constexpr const char* FIT_REASON_OUTSIDE_SHELL = "模具区域超出石壳";
    static constexpr const char* FIT_REASON_ON_CRACK = "模具压到裂隙";
    static constexpr const char* FIT_REASON_OVERLAP = "模具区域与其他模具重叠";

    // Placement.
    int64_t instance_id = 0;  // 1, 2, 3 ... on its stone; 0 for a trial mould never added
    int64_t blueprint_id = 0;
    eng::Vec2f position_uv{0.5f, 0.5f};
    double scale = 1.0;     // kept within the blueprint's scale range by add and update
    double rotation = 0.0;  // radians, stored as passed
    int64_t sorting_order = 0;  // moulds on the stone when this one was added; never renumbered

    // Last evaluation.
    bool is_valid = false;
    std::string invalid_reason;
    double region_value = 0.0;
    int64_t small_crack_points = 0;
    int64_t big_crack_points = 0;
    double crack_penalty = 1.0;
    double quality_score = 0.0;
    double perfect_score = 0.0;
    double perfect_multiplier = 1.0;
    // Validity comes from a fit-only evaluation while the value fields above are older.
    bool value_pending = false;

    // Craft shape dictionary, nested in the stone run dictionary. A restored mould keeps its stored
    // evaluation; a missing or malformed key reads as its default.
    eng::Json to_dict() const;
    static CraftShapeData from_dict(const eng::Json& dict);

    CraftShapeData duplicate_runtime() const { return *this; }

    // Stores a full evaluation (the coverages are not kept) and ends the pending state.
    void apply_evaluation(const CraftShapeEvaluation& evaluation) {
        is_valid = evaluation.valid;
        invalid_reason = evaluation.reason;
        region_value = evaluation.region_value;
        small_crack_points = evaluation.small_crack_points;
        big_crack_points = evaluation.big_crack_points;
        crack_penalty = evaluation.crack_penalty;
        quality_score = evaluation.quality_score;
        perfect_score = evaluation.perfect_score;
        perfect_multiplier = evaluation.perfect_multiplier;
        value_pending = false;
    }
    // Stores a fit-only verdict; the value fields keep their older content, so the value is pending.
    void apply_fit_only_evaluation(const CraftFitResult& evaluation) {
        is_valid = evaluation.valid;
        invalid_reason = evaluation.reason;
        value_pending = true;
    }

    // Tells one record object from another for the stone's geometry cache (instance ids repeat: trial
    // moulds, a cleared stone). Every new record and every copy gets a fresh one.
    uint64_t identity() const { return _identity.value; }

private:
    class Identity {
    public:
        Identity() : value(next()) {}
        Identity(const Identity&) : value(next()) {}
        Identity& operator=(const Identity&) { return *this; }  // an assigned record stays the same object
        uint64_t value;

    private:
        static uint64_t next() {
            static uint64_t counter = 0;
            return ++counter;
        }
    };
    Identity _identity;
};

}  // namespace lm
