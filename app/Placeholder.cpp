// Keeps the app library non-empty until the command line lands.
namespace app { void placeholder() {} }
