/*
 * Turns markup or direct calls into a list of items, coloured text runs and pictures, then wraps
 * and paints them. append_text parses tags into add_text, push_color and pop, and a change to the
 * items goes through _changed, which drops the cached flat string and lines. _layout rebuilds
 * those on demand: _rebuild_flat joins the items into one UTF-8 string, and FlatMeasure lets the
 * line breaker count pictures at their own widths. _draw and content_height read the cached lines,
 * so they must call _layout first. Byte offsets into _flat link lines back to items.
 */
#include "engine/ui/rich_text_label.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/ui/utf8_text.h"

namespace eng {

namespace {

const char* const OBJECT_MARK = "\xEF\xBF\xBC";  // U+FFFC stands for a picture in the flat text
constexpr size_t OBJECT_MARK_LEN = 3;

// Names match in lower case only. After '#', 3, 6 or 8 hex digits are accepted, the last two of 8
// being alpha; another length gives nullopt, which append_text takes as an unknown tag.
std::optional<Color> parse_color(std::string_view s) {
    if (s == "white") return Color(1, 1, 1, 1);
    if (s == "black") return Color(0, 0, 0, 1);
    if (s == "red") return Color(1, 0, 0, 1);
    if (s == "green") return Color(0, 1, 0, 1);
    if (s == "blue") return Color(0, 0, 1, 1);
    if (s == "yellow") return Color(1, 1, 0, 1);
    if (s == "gray" || s == "grey") return Color(0.5, 0.5, 0.5, 1);
    if (s.empty() || s[0] != '#') return std::nullopt;
    std::string hex(s.substr(1));
    for (char c : hex) {
        // Checked up front because strtoul would accept a sign or stop quietly at a bad character.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    auto byte = [&](size_t at, size_t len) {
        unsigned v = static_cast<unsigned>(std::strtoul(hex.substr(at, len).c_str(), nullptr, 16));
        // A single digit is doubled by the factor 17: in "#f80", f gives 15 * 17 = 255 and 8 gives
        // 8 * 17 = 136, the same as "#ff8800".
        return len == 1 ? (v * 17) / 255.0 : v / 255.0;
    };
    if (hex.size() == 3) return Color(byte(0, 1), byte(1, 1), byte(2, 1), 1);
    if (hex.size() == 6) return Color(byte(0, 2), byte(2, 2), byte(4, 2), 1);
    if (hex.size() == 8) return Color(byte(0, 2), byte(2, 2), byte(4, 2), byte(6, 2));
    return std::nullopt;
}

// Measures the flat text with pictures counted at their own widths.
class FlatMeasure : public TextMeasure {
public:
    // Keeps references only, so the string and both vectors must outlive it and stay unchanged;
    // _layout uses it as a local after _rebuild_flat.
    FlatMeasure(TextMeasure& base, const std::string& flat, const std::vector<size_t>& item_start,
                const std::vector<RichTextLabel::Item>& items)
        : _base(base), _flat(flat), _item_start(item_start), _items(items) {}

    float string_width(const Font& font, int font_size, std::string_view text) override {
        // text must be a view into _flat itself, not a copy: the pointer difference is what tells
        // which item a mark belongs to.
        const size_t offset = static_cast<size_t>(text.data() - _flat.data());
        float w = 0.0f;
        size_t run = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t at = pos;
            const char32_t c = Utf8Text::next(text, pos);
            if (c != 0xFFFC) continue;
            // Adds the text run before the mark, then the picture. For "ab", a picture 20 wide and
            // "c" the sum is width("ab") + 20 + width("c"), the last part coming from the return
            // line.
            w += _base.string_width(font, font_size, text.substr(run, at - run));
            const RichTextLabel::Item* item = item_at(offset + at);
            if (item && item->is_image) w += item->image_size.x;
            run = pos;
        }
        return w + _base.string_width(font, font_size, text.substr(run));
    }
    FontMetrics metrics(const Font& font, int font_size) override { return _base.metrics(font, font_size); }

    // Searches from the back for the last item starting at or before the byte. With starts 0, 3
    // and 6, byte 4 belongs to item 1 and byte 6 to item 2.
    const RichTextLabel::Item* item_at(size_t byte) const {
        for (size_t i = _item_start.size(); i-- > 0;) {
            if (_item_start[i] <= byte) return &_items[i];
        }
        return nullptr;
    }

private:
    TextMeasure& _base;
    const std::string& _flat;
    const std::vector<size_t>& _item_start;
    const std::vector<RichTextLabel::Item>& _items;
};

}  // namespace

RichTextLabel::RichTextLabel(std::string name) : Control(std::move(name)) {}

void RichTextLabel::_changed() {
    _flat_valid = false;
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void RichTextLabel::set_bbcode_enabled(bool enabled) {
    if (enabled == _bbcode) return;
    _bbcode = enabled;
    // Runs the kept source through set_text again under the new mode. Pieces added by other calls
    // are not in _source, so they are dropped by its clear().
    set_text(std::string(_source));
}

void RichTextLabel::set_text(std::string text) {
    clear();
    // Must follow clear(), which empties _source.
    _source = std::move(text);
    if (_bbcode) {
        append_text(_source);
    } else {
        add_text(_source);
    }
    // A colour tag left open in the text must not tint what add_text appends later.
    _color_stack.clear();
}

void RichTextLabel::clear() {
    _items.clear();
    _color_stack.clear();
    _source.clear();
    _changed();
}

void RichTextLabel::add_text(std::string_view literal) {
    if (literal.empty()) return;
    std::optional<Color> color;
    if (!_color_stack.empty()) color = _color_stack.back();
    // Neighbouring text of equal colour grows the last item instead of adding one; a picture in
    // between starts a new item.
    if (!_items.empty() && !_items.back().is_image && _items.back().color == color) {
        _items.back().text += literal;
    } else {
        Item item;
        item.text = std::string(literal);
        item.color = color;
        _items.push_back(std::move(item));
    }
    _changed();
}

void RichTextLabel::add_image(const Texture& texture, float width, float height) {
    if (!texture) return;
    Item item;
    item.is_image = true;
    item.texture = texture;
    // A width or height of zero or less falls back to the texture's own size, separately for each
    // side.
    item.image_size = Vec2f(width > 0.0f ? width : texture.size().x, height > 0.0f ? height : texture.size().y);
    _items.push_back(std::move(item));
    _changed();
}

void RichTextLabel::push_color(const Color& color) { _color_stack.push_back(color); }

void RichTextLabel::pop() {
    if (!_color_stack.empty()) _color_stack.pop_back();
}

// Collects plain characters in pending and hands them over in runs. "a[color=red]b[/color]c" gives
// three items: "a" without colour, "b" red, "c" without colour.
void RichTextLabel::append_text(std::string_view markup) {
    size_t i = 0;
    std::string pending;
    auto flush = [&] {
        if (!pending.empty()) add_text(pending);
        pending.clear();
    };
    while (i < markup.size()) {
        if (markup[i] != '[') {
            pending += markup[i++];
            continue;
        }
        const size_t close = markup.find(']', i);
        // A '[' with no ']' after it makes the whole rest literal.
        if (close == std::string_view::npos) {
            pending += markup.substr(i);
            break;
        }
        const std::string_view tag = markup.substr(i + 1, close - i - 1);
        if (tag == "lb") {
            pending += '[';
        } else if (tag == "rb") {
            pending += ']';
        } else if (tag.substr(0, 6) == "color=" && parse_color(tag.substr(6))) {
            // add_text takes the colour on top of the stack, so the waiting text has to go out
            // before the stack changes.
            flush();
            push_color(*parse_color(tag.substr(6)));
        } else if (tag == "/color") {
            flush();
            pop();
        } else {
            pending += markup.substr(i, close - i + 1);
        }
        i = close + 1;
    }
    flush();
}

// Works in one pass, so the brackets it writes are not escaped again: "[b]" becomes "[lb]b[rb]",
// which append_text reads back as "[b]".
std::string RichTextLabel::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[') {
            out += "[lb]";
        } else if (c == ']') {
            out += "[rb]";
        } else {
            out += c;
        }
    }
    return out;
}

std::string RichTextLabel::get_parsed_text() const {
    std::string out;
    for (const Item& item : _items) {
        if (!item.is_image) out += item.text;
    }
    return out;
}

void RichTextLabel::set_fit_content(bool fit) {
    _fit_content = fit;
    update_minimum_size();
}

void RichTextLabel::set_autowrap(bool wrap) {
    _autowrap = wrap;
    // Only the lines depend on wrapping; the flat string stays valid.
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void RichTextLabel::_rebuild_flat() const {
    if (_flat_valid) return;
    _flat.clear();
    _item_start.clear();
    for (const Item& item : _items) {
        // Records the start before appending. "Hi ", a picture and "ok" give starts 0, 3 and 6 and
        // a string of 8 bytes.
        _item_start.push_back(_flat.size());
        _flat += item.is_image ? std::string(OBJECT_MARK) : item.text;
    }
    _flat_valid = true;
}

float RichTextLabel::_wrap_width() const { return size().x - get_theme_stylebox("normal")->minimum_size().x; }

const std::vector<RichTextLabel::Line>& RichTextLabel::_layout() const {
    const float width = _autowrap ? _wrap_width() : 0.0f;
    _rebuild_flat();
    // With wrapping on, a cached layout holds only for the width it was made with; with it off,
    // the width plays no part.
    if (_lines_valid && (!_autowrap || width == _lines_width)) return _lines;
    const Font font = get_theme_font("normal_font");
    const int font_size = get_theme_font_size("normal_font_size");
    FlatMeasure measure(TextMeasure::current(), _flat, _item_start, _items);
    const float text_height = measure.metrics(font, font_size).height();
    _lines.clear();
    for (const TextLine& tl : measure.break_lines(font, font_size, _flat, width, _autowrap)) {
        Line line{tl, text_height};
        size_t pos = tl.begin;
        while (pos < tl.end) {
            const size_t at = pos;
            if (Utf8Text::next(_flat, pos) != 0xFFFC) continue;
            const Item* item = measure.item_at(at);
            // A line is as tall as its tallest picture, but never lower than the font height.
            if (item && item->is_image) line.height = std::max(line.height, item->image_size.y);
        }
        _lines.push_back(line);
    }
    _lines_width = width;
    _lines_valid = true;
    return _lines;
}

float RichTextLabel::content_height() const {
    const std::vector<Line>& lines = _layout();
    const float sep = static_cast<float>(get_theme_constant("line_separation"));
    float h = 0.0f;
    // Separation goes between lines only: three lines of 20 with a separation of 4 make 20 + 24 +
    // 24 = 68.
    for (size_t i = 0; i < lines.size(); ++i) h += lines[i].height + (i > 0 ? sep : 0.0f);
    _laid_height = h;
    return h;
}

Vec2f RichTextLabel::_get_minimum_size() const {
    const Vec2f style = get_theme_stylebox("normal")->minimum_size();
    if (!_fit_content) return style;
    float width = 1.0f;
    // Wrapped text asks for no width of its own, since its lines follow from the width it is
    // given; unwrapped text asks for its longest line, rounded up.
    if (!_autowrap) {
        for (const Line& l : _layout()) width = std::max(width, std::ceil(l.range.width));
    }
    return Vec2f(width, content_height()) + style;
}

void RichTextLabel::_resized() {
    Control::_resized();
    if (!_autowrap) return;
    // Height for width: a new width may re-wrap the content to another height.
    const float before = _laid_height;
    // Called for its side effect: it lays out at the new width and stores the result in
    // _laid_height.
    content_height();
    if (_fit_content && _laid_height != before) update_minimum_size();
}

void RichTextLabel::_theme_changed() {
    Control::_theme_changed();
    _lines_valid = false;
}

void RichTextLabel::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("normal");
    if (style->draws_anything()) canvas.draw_style_box(*style, Rect2f(Vec2f(), size()));
    const Rect2f content = style->content_rect(Rect2f(Vec2f(), size()));
    const Font font = get_theme_font("normal_font");
    const int font_size = get_theme_font_size("normal_font_size");
    const Color default_color = get_theme_color("default_color");
    const float sep = static_cast<float>(get_theme_constant("line_separation"));
    TextMeasure& base = TextMeasure::current();
    const FontMetrics fm = base.metrics(font, font_size);
    // Has to run before the loops below, as it also brings _flat and _item_start up to date.
    const std::vector<Line>& lines = _layout();
    float top = content.position.y;
    for (const Line& line : lines) {
        float x = content.position.x;
        // Centres the text in a line made taller by a picture. With line height 40, font height 20
        // and ascent 15 the baseline is at top + 10 + 15.
        const float baseline = top + (line.height - fm.height()) / 2.0f + fm.ascent;
        // Walk the items that overlap this line.
        for (size_t i = 0; i < _items.size(); ++i) {
            const size_t start = _item_start[i];
            const size_t end = start + (_items[i].is_image ? OBJECT_MARK_LEN : _items[i].text.size());
            // Cuts the item to the line: item bytes 6 to 20 on a line of bytes 10 to 30 leave 10
            // to 20. An empty overlap is skipped.
            const size_t a = std::max(start, line.range.begin);
            const size_t b = std::min(end, line.range.end);
            if (a >= b) continue;
            const Item& item = _items[i];
            if (item.is_image) {
                const Vec2f s = item.image_size;
                canvas.draw_texture_rect(item.texture, Rect2f(x, top + (line.height - s.y) / 2.0f, s.x, s.y),
                                         Color(1, 1, 1, 1));
                x += s.x;
                continue;
            }
            const std::string piece = _flat.substr(a, b - a);
            canvas.draw_string(font, Vec2f(x, baseline), piece, HorizontalAlignment::LEFT, -1.0f, font_size,
                               item.color ? *item.color : default_color);
            // Uses the plain measure because piece is a copy, and FlatMeasure needs views into
            // _flat.
            x += base.string_width(font, font_size, piece);
        }
        top += line.height + sep;
    }
}

}  // namespace eng
