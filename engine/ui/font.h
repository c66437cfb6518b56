// A font description shared by themes, text measuring and text drawing: font files to load first, then
// family names in fallback order. The Pango side turns it into real faces; an empty font means the
// engine's default chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Font {
public:
    Font() = default;  // the default chain
    // Files are tried first (in order), then the families; weight follows CSS (400 regular, 700 bold).
    static Font make(std::vector<std::string> files, std::vector<std::string> families, int weight = 400);

    bool is_default() const { return !_data; }
    const std::vector<std::string>& files() const;
    const std::vector<std::string>& families() const;
    int weight() const { return _data ? _data->weight : 400; }
    // Identity for caches: equal for copies of one made font, 0 for the default chain.
    int64_t id() const { return _data ? _data->id : 0; }

    bool operator==(const Font& o) const { return id() == o.id(); }

private:
    struct Data {
        int64_t id = 0;
        std::vector<std::string> files;
        std::vector<std::string> families;
        int weight = 400;
    };
    std::shared_ptr<const Data> _data;
};

}  // namespace eng
