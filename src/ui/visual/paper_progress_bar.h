// The paper progress bar of the loading cards (the run intro, the start-up loading screen): a cream
// trough with an ink border and a gold fill whose right edge follows the ratio, from 0. Children are
// named after the bar: NAME (the trough), NAMETrack and NAMEFill.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/panel_container.h"

namespace lm {

class PaperProgressBar : public eng::PanelContainer {
public:
    static constexpr float TRACK_HEIGHT = 16.0f;

    explicit PaperProgressBar(const std::string& name, float track_height = TRACK_HEIGHT);
    const char* class_name() const override { return "PaperProgressBar"; }

    // Clamped to 0..1; a ratio that is not a number reads as 0.
    void set_ratio(double ratio);
    double ratio() const { return _ratio; }
    eng::Control* fill() const { return _fill; }

private:
    eng::Control* _fill = nullptr;
    double _ratio = 0.0;
};

}  // namespace lm
