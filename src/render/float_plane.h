// A picture of floats (one value per pixel, rows top to bottom) that the jade pixel functions derive once
// and then read at any UV: the clip inside a shell silhouette and the widened crack ink.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace lm {

class FloatPlane {
public:
    FloatPlane() = default;
    FloatPlane(int width, int height) : _w(width), _h(height), _values(static_cast<size_t>(width) * height, 0.0f) {}

    int width() const { return _w; }
    int height() const { return _h; }
    bool empty() const { return _values.empty(); }
    size_t bytes() const { return _values.capacity() * sizeof(float); }
    float* row(int y) { return _values.data() + static_cast<size_t>(y) * _w; }
    const float* row(int y) const { return _values.data() + static_cast<size_t>(y) * _w; }
    float at(int x, int y) const { return _values[static_cast<size_t>(y) * _w + x]; }

    // Bilinear at UV with texel centres at (i + 0.5) / size, the edge clamped; 0 for an empty plane.
    float sample(float u, float v) const {
        if (_values.empty()) return 0.0f;
        const float px = clamp_axis(u * static_cast<float>(_w) - 0.5f, _w);
        const float py = clamp_axis(v * static_cast<float>(_h) - 0.5f, _h);
        const int x0 = static_cast<int>(px);
        const int y0 = static_cast<int>(py);
        const int x1 = x0 + 1 < _w ? x0 + 1 : x0;
        const int y1 = y0 + 1 < _h ? y0 + 1 : y0;
        const float fx = px - static_cast<float>(x0);
        const float fy = py - static_cast<float>(y0);
        const float* r0 = row(y0);
        const float* r1 = row(y1);
        const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
        const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
        return top + (bottom - top) * fy;
    }

    // out[i] = sample(u[i] x scale + offset, v) for i < n: one row of reads that share their vertical weight.
    void sample_row(const float* u, int n, float scale, float offset, float v, float* out) const {
        if (_values.empty()) {
            for (int i = 0; i < n; ++i) out[i] = 0.0f;
            return;
        }
        const float py = clamp_axis(v * static_cast<float>(_h) - 0.5f, _h);
        const int y0 = static_cast<int>(py);
        const int y1 = y0 + 1 < _h ? y0 + 1 : y0;
        const float fy = py - static_cast<float>(y0);
        const float* r0 = row(y0);
        const float* r1 = row(y1);
        const float fw = static_cast<float>(_w);
        for (int i = 0; i < n; ++i) {
            const float px = clamp_axis((u[i] * scale + offset) * fw - 0.5f, _w);
            const int x0 = static_cast<int>(px);
            const int x1 = x0 + 1 < _w ? x0 + 1 : x0;
            const float fx = px - static_cast<float>(x0);
            const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
            const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
            out[i] = top + (bottom - top) * fy;
        }
    }

private:
    static float clamp_axis(float p, int n) {
        if (!(p > 0.0f)) return 0.0f;  // also NaN
        const float hi = static_cast<float>(n - 1);
        return p < hi ? p : hi;
    }

    int _w = 0;
    int _h = 0;
    std::vector<float> _values;
};

}  // namespace lm
