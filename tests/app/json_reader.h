#pragma once
// A small JSON reader for tests: enough to insist an output is valid JSON and to read it back.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jsontest {

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json* find(const std::string& key) const {
        for (const auto& [k, v] : members)
            if (k == key) return &v;
        return nullptr;
    }
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        const Json* v = find(key);
        return v ? *v : missing;
    }
};

class JsonReader {
public:
    explicit JsonReader(std::string_view s) : s_(s) {}
    std::optional<Json> document() {
        auto v = value();
        space();
        if (!v || i_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    std::optional<std::string> string() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            const char c = s_[i_++];
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            const char e = s_[i_++];
            if (e == 'u') {
                if (i_ + 4 > s_.size()) return std::nullopt;
                out += static_cast<char>(std::stoi(std::string(s_.substr(i_, 4)), nullptr, 16));
                i_ += 4;
            } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            } else {
                return std::nullopt;
            }
        }
        if (i_ >= s_.size()) return std::nullopt;
        ++i_;
        return out;
    }
    std::optional<Json> value() {
        space();
        if (i_ >= s_.size()) return std::nullopt;
        Json v;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.type = Json::Type::Object;
            if (eat('}')) return v;
            do {
                auto key = string();
                if (!key || !eat(':')) return std::nullopt;
                auto member = value();
                if (!member) return std::nullopt;
                v.members.emplace_back(*key, *member);
            } while (eat(','));
            if (!eat('}')) return std::nullopt;
        } else if (c == '[') {
            ++i_;
            v.type = Json::Type::Array;
            if (eat(']')) return v;
            do {
                auto item = value();
                if (!item) return std::nullopt;
                v.items.push_back(*item);
            } while (eat(','));
            if (!eat(']')) return std::nullopt;
        } else if (c == '"') {
            auto s = string();
            if (!s) return std::nullopt;
            v.type = Json::Type::String;
            v.text = *s;
        } else if (word("true")) {
            v.type = Json::Type::Bool;
            v.boolean = true;
        } else if (word("false")) {
            v.type = Json::Type::Bool;
        } else if (word("null")) {
            v.type = Json::Type::Null;
        } else {
            // JSON numbers: no leading '+', no bare '.', no "nan" or "inf".
            const std::size_t start = i_;
            if (i_ < s_.size() && s_[i_] == '-') ++i_;
            if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return std::nullopt;
            while (i_ < s_.size() && std::string_view("0123456789.eE+-").find(s_[i_]) != std::string_view::npos) ++i_;
            v.type = Json::Type::Number;
            v.number = std::stod(std::string(s_.substr(start, i_ - start)));
        }
        return v;
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

inline std::optional<Json> parseJson(std::string_view text) { return JsonReader(text).document(); }

}  // namespace jsontest
