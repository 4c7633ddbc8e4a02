#pragma once
// Every web address the game hands to the system, in one place, and the one class-wide way of
// opening them. Where a page has no real address yet the value is a page of the project's
// placeholder site, rimwhirl.example (a reserved domain that never resolves).
//
// The opener is the run's (RunContext: the window's system browser, the page's new tab); with
// none (headless runs, tests) a link is only written to the log. Either way the address is
// handed over unchanged, empty or not, and traced as "url_opened".
#include <string>

namespace engine {
class UrlOpener;
class World;
}  // namespace engine

class Links {
public:
    Links() = delete;

    // The menu's like page: the app link is empty in the shipped settings, so only the home page
    // behind it opens.
    static inline const std::string LikePageAppLink = "";
    static inline const std::string FacebookHomePage = "https://www.facebook.com/";
    /// The publisher's web site: the menu's more-games button and LoadSite.
    static inline const std::string PublisherWebSite = "https://rimwhirl.example/";
    /// The maker's more-games page: OpenMoreGames.
    static inline const std::string MoreGamesPage = "https://rimwhirl.example/games/";
    // The rate prompt: the link that rating opens, and the one kept for Apple devices.
    static inline const std::string RateLink = "https://rimwhirl.example/rate/";
    static inline const std::string AppleStorePage = "https://rimwhirl.example/store/apple/";
    // The store pages of OnClickWebButton; the two other stores have no page (empty).
    static inline const std::string GoogleStorePage = "";
    static inline const std::string AmazonStorePage = "";

    /// Traces "url_opened" with the address, then hands it to the run's opener (or logs
    /// "open url <address>").
    static void Open(engine::World& world, const std::string& url);
};
