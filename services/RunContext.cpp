#include "services/RunContext.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The one piece of class-wide state: which run is on in this thread. Set and cleared by RunScope
// only; per thread, so that runs on several threads at once (--certify) each reach their own.
thread_local RunContext* installed = nullptr;

[[noreturn]] void fail(const char* what) {
    // Written without printf, which the page would carry for this line alone.
    std::fputs("rimwhirl: ", stderr);
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}
}  // namespace

RunContext& RunContext::Current() {
    if (!installed) fail("the game was reached with no run context installed (make a RunScope first)");
    return *installed;
}

RunScope::RunScope() {
    if (installed) fail("a second run context was installed while one is still in use");
    installed = &context_;
}

RunScope::~RunScope() { installed = nullptr; }
