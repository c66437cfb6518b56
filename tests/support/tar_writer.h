// Writes small uncompressed tar files for tests: plain members, folders, links and any name at all
// (so a test can make a pack whose member tries to leave its folder).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class TarWriter {
public:
    TarWriter& file(const std::string& name, const std::string& body, char type = '0') {
        unsigned char header[512] = {};
        std::memcpy(header, name.data(), std::min<size_t>(name.size(), 100));
        std::snprintf(reinterpret_cast<char*>(header + 100), 8, "%07o", 0644);
        std::snprintf(reinterpret_cast<char*>(header + 108), 8, "%07o", 0);
        std::snprintf(reinterpret_cast<char*>(header + 116), 8, "%07o", 0);
        std::snprintf(reinterpret_cast<char*>(header + 124), 12, "%011o", static_cast<unsigned>(body.size()));
        std::snprintf(reinterpret_cast<char*>(header + 136), 12, "%011o", 0);
        header[156] = static_cast<unsigned char>(type);
        std::memcpy(header + 257, "ustar", 5);
        header[263] = '0';
        header[264] = '0';
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header) sum += c;
        std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06o", sum);
        _bytes.append(reinterpret_cast<const char*>(header), 512);
        _bytes += body;
        _bytes.append((512 - body.size() % 512) % 512, '\0');
        return *this;
    }
    TarWriter& folder(const std::string& name) { return file(name, "", '5'); }
    std::string bytes() const { return _bytes + std::string(1024, '\0'); }

private:
    std::string _bytes;
};

}  // namespace testing_support
