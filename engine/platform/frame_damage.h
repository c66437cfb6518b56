// FrameDamage lives in engine/ui, where render targets use it too; the window keeps including it here.
#pragma once

#include "engine/ui/frame_damage.h"
