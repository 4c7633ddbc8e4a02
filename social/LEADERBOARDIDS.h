#pragma once
// The leaderboard settings: the board's identifier for each mobile platform. The game uses the
// Android field on every platform. The other fields only serve editing the settings.
#include <string>

class LEADERBOARDIDS {
public:
    /// A neutral reverse-domain identifier of our own; shipped settings replace it.
    static inline const std::string DEFAULT_ID = "org.rimwhirl.levels";
    static inline const std::string PATH = "Assets/_Tamberlo/Tallyfen/";
    static inline const std::string NAME = "LEADERBOARD_SETTING";

    bool FIRST_TIME = true;
    bool ENABLE_IOS = false;
    bool ENABLE_ANDROID = false;
    std::string LEADERBOARDID_IOS = DEFAULT_ID;
    std::string LEADERBOARDID_ANDROID = DEFAULT_ID;
    bool isLeaderboardIDsFoldoutOpened = false;

    /// LEADERBOARDID_ANDROID, on every platform.
    const std::string& LEADERBOARDID() const { return LEADERBOARDID_ANDROID; }

private:
    /// Where the settings are kept while editing: PATH + NAME + ".asset".
    static std::string PathToAsset() { return PATH + NAME + ".asset"; }
};
