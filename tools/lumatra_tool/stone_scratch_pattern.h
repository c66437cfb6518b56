// A fixed pattern of brush strokes drawn from a stone's seed, as a player scratches: a few windows, each
// grown by short strokes around its centre in turn, until the opened share reaches a target. Every stamp
// that opened something is queued on the painter, so the painted mask matches what the stone opened.
#pragma once

namespace lm {
class ScratchMaskPainter;
class StoneData;
}  // namespace lm

namespace tool {

class StoneScratchPattern {
public:
    static void scratch(lm::StoneData& stone, double target, lm::ScratchMaskPainter& painter);
};

}  // namespace tool
