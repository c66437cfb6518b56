// Which build of the game is running: its platform, host app id, title, advertising units, host
// analytics switch and the public surfaces the screens show. Read once from the packaged
// config/runtime_build_profile.json when the service is made (before PlatformService detects the
// platform); without a usable file the built-in desktop profile holds. Registered as
// "BuildProfileService"; the run controller sees it through BuildProfileSwitches.
#pragma once

#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "services/build_profile_switches.h"

namespace lm {

class BuildProfileService : public BuildProfileSwitches {
public:
    static constexpr const char* RUNTIME_PROFILE_PATH = "config/runtime_build_profile.json";
    static constexpr const char* DEFAULT_TITLE = "澄澜翡阁 Demo";
    static constexpr const char* DEFAULT_SUBTITLE = "第一关体验版";
    static constexpr const char* DEFAULT_PACKAGE_NAME = "com.lumatra.stall.pcdemo";
    static constexpr const char* INVALID_PROFILE_WARNING = "[BuildProfileService] Invalid runtime build profile.";
    // The four public surfaces the screens ask about.
    static constexpr const char* SURFACE_PC_META_SYSTEM = "pc_meta_system";
    static constexpr const char* SURFACE_LEADERBOARD = "leaderboard";
    static constexpr const char* SURFACE_SETTINGS_ENTRY = "settings_entry";
    static constexpr const char* SURFACE_ANNOUNCEMENTS = "announcements";

    // Reads the runtime profile file at once.
    BuildProfileService();

    // The built-in profile, used whole (not normalised) when no usable file is there.
    static eng::Json default_profile();
    // The normalised profile made from a parsed file object.
    static eng::Json normalize_profile(const eng::Json& file_profile);

    // ---- Getters (copies; the held profile never changes through them) ------------------------------
    std::string get_app_id() const;
    // The profile's platform id; when empty, "douyin" for an app id beginning with "tt", else "".
    std::string get_platform_id() const;
    std::string get_title() const;
    std::string get_subtitle() const;
    std::string get_package_name() const;
    std::vector<std::string> get_rewarded_ad_unit_ids() const;
    std::vector<std::string> get_interstitial_ad_unit_ids() const;
    std::vector<std::string> get_banner_ad_unit_ids() const;
    // True when the profile's ads holds kind, even with an empty list.
    bool has_ad_config(const std::string& kind) const;
    // gravity.enabled, and its required_app_id empty or equal to the app id.
    bool is_gravity_enabled() const;
    // Blank keys and keys no profile names answer true; the four surfaces fall back to their built-in flag.
    bool is_public_surface_enabled(const std::string& key) const override;
    eng::Json get_sdk_config() const;
    eng::Json get_content_pack_config() const;
    eng::Json get_gravity_config() const;
    eng::Json get_feed_revisit_config() const;
    eng::Json get_public_surface_config() const;
    eng::Json get_profile() const { return _profile; }

    // ---- Changes (nothing in the game calls them after start) ---------------------------------------
    // Reads the runtime profile file again.
    void reload();
    // Takes the normalised entry for app_id of config's "profiles" object (its app_id filled in when
    // empty); false, changing nothing, for an empty app_id or an entry that is not an object.
    bool load_profile_from_dictionary(const eng::Json& config, const std::string& app_id);

private:
    const eng::Json& _field(const char* key) const;

    eng::Json _profile;
};

}  // namespace lm
