// rimwhirl-manpage VERSION SUMMARY < help.txt > rimwhirl.6: turns the text of `rimwhirl --help`
// into a manual page, so that the page and --help never disagree. The help text's shape:
//
//   Usage: rimwhirl [options]          -> SYNOPSIS
//   a paragraph                        -> DESCRIPTION
//   Options:                           -> a section of that name; in it
//     --opt VALUE      what it does    -> an entry per option (2+ spaces before the text,
//                      more of it         continuation lines indented)
//   Exit status: 0 done, ...           -> a section of that name with the rest as its text
#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Roff takes a backslash as an escape, '-' as a hyphen (options need the minus sign) and a
// leading '.' or '\'' as a request.
std::string escaped(const std::string& text) {
    std::string out;
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "--data-dir DIR, -d DIR": each option bold, each value after it italic.
std::string optionTerm(const std::string& term) {
    std::string out;
    std::istringstream words(term);
    std::string word;
    while (words >> word) {
        std::string comma;
        if (word.back() == ',') comma = ",", word.pop_back();
        if (!out.empty()) out += ' ';
        out += (word[0] == '-' ? "\\fB" : "\\fI") + escaped(word) + "\\fR" + comma;
    }
    return out;
}

// A heading opens a paragraph: up to three words from a capital letter, then ':'.
bool heading(const std::string& line, std::string& name, std::string& rest) {
    const auto colon = line.find(':');
    if (line.empty() || !std::isupper(static_cast<unsigned char>(line[0])) || colon == std::string::npos) return false;
    name = line.substr(0, colon);
    int words = 1;
    for (char c : name) {
        if (c == ' ')
            ++words;
        else if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    }
    if (words > 3) return false;
    rest = trimmed(line.substr(colon + 1));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rimwhirl-manpage VERSION SUMMARY < help.txt > rimwhirl.6\n");
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(std::cin, line);) lines.push_back(line);
    std::string name, usage;
    if (lines.empty() || !heading(lines[0], name, usage) || name != "Usage" || usage.empty()) {
        std::fprintf(stderr, "rimwhirl-manpage: the help text does not start with \"Usage: PROGRAM ...\"\n");
        return 1;
    }
    const std::string program = usage.substr(0, usage.find(' '));
    const std::string arguments = trimmed(usage.substr(program.size()));

    std::string page = ".TH " + upper(program) + " 6 \"\" \"" + program + " " + argv[1] + "\" \"Games\"\n";
    page += ".SH NAME\n" + escaped(program) + " \\- " + escaped(argv[2]) + "\n";
    page += ".SH SYNOPSIS\n.B " + escaped(program) + "\n" + escaped(arguments) + "\n";
    page += ".SH DESCRIPTION\n";
    bool paragraphStart = false;
    bool sectionEmpty = true;  // nothing written under the latest heading yet: no paragraph break
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string text = trimmed(line);
        if (text.empty()) {
            paragraphStart = true;
            continue;
        }
        std::string section, rest;
        if (paragraphStart && line[0] != ' ' && heading(line, section, rest)) {
            page += ".SH " + escaped(upper(section)) + "\n";
            sectionEmpty = rest.empty();
            if (!rest.empty()) page += escaped(rest) + "\n";
        } else if (line.starts_with("  -")) {
            // The term ends at the first run of two spaces; the rest of the line starts its text.
            const auto gap = line.find("  ", 2);
            page += ".TP\n" + optionTerm(trimmed(line.substr(0, gap))) + "\n";
            if (gap != std::string::npos && !trimmed(line.substr(gap)).empty())
                page += escaped(trimmed(line.substr(gap))) + "\n";
            sectionEmpty = false;
        } else {
            if (paragraphStart && line[0] != ' ' && !sectionEmpty) page += ".PP\n";
            page += escaped(text) + "\n";
            sectionEmpty = false;
        }
        paragraphStart = false;
    }
    std::fputs(page.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
