// Writes the checker's list of the elements, attributes and attribute values the
// tag data marks current (support bit 8), from the tag data's expanded lines:
//   current_html_tool EXPANDED-LINES OUTPUT
// The output is C++ source the checker compiles in, so that a run reads nothing.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CurrentStandard = 8;

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '~'))
        out.push_back(field);
    if (!line.empty() && line.back() == '~')
        out.emplace_back();
    return out;
}

int support(const std::vector<std::string> &f)
{
    return f.size() > 1 && !f[1].empty() ? std::atoi(f[1].c_str()) : 0;
}

size_t tabs(const std::string &line)
{
    size_t n = 0;
    while (n < line.size() && line[n] == '\t')
        ++n;
    return n;
}

std::string lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string spaced(const std::set<std::string> &names)
{
    std::string out = " ";
    for (const std::string &name : names)
        out += name + " ";
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "usage: current_html_tool EXPANDED-LINES OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 2;
    }
    std::map<std::string, std::set<std::string>> elements;
    // The values of each element's attributes, by "element attribute".
    std::map<std::string, std::set<std::string>> values;
    std::string current; // the current element whose lines follow; empty for any other
    std::string attribute; // its current attribute whose values follow; empty for any other
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t depth = tabs(line);
        if (depth == 1) {
            const std::vector<std::string> f = fields(line.substr(1));
            current.clear();
            attribute.clear();
            // "!--" and the like are no elements.
            if (!f.empty() && !f[0].empty() && f[0][0] != '!' && (support(f) & CurrentStandard)) {
                current = lower(f[0]);
                elements[current];
            }
        } else if (depth == 2 && !current.empty()) {
            const std::vector<std::string> f = fields(line.substr(2));
            attribute.clear();
            if (f.empty() || f[0].empty() || f[0][0] == '!' || f[0][0] == '@' || !(support(f) & CurrentStandard))
                continue;
            std::string name = f[0];
            if (name.back() == '=')
                name.pop_back();
            attribute = lower(name);
            elements[current].insert(attribute);
            values[current + " " + attribute];
        } else if (depth == 3 && !attribute.empty()) {
            const std::vector<std::string> f = fields(line.substr(3));
            // "!HINT…" and "!LINKS" are no values; a value holds no blank.
            if (f.empty() || f[0].empty() || f[0][0] == '!' || f[0].find(' ') != std::string::npos ||
                !(support(f) & CurrentStandard))
                continue;
            values[current + " " + attribute].insert(lower(f[0]));
        }
    }
    if (elements.empty()) {
        std::cerr << argv[1] << ": no element of the current standard\n";
        return 3;
    }
    std::set<std::string> common = elements.begin()->second;
    for (const auto &[name, attributes] : elements) {
        std::set<std::string> both;
        std::set_intersection(common.begin(), common.end(), attributes.begin(), attributes.end(),
                              std::inserter(both, both.begin()));
        common = both;
    }

    std::ostringstream out;
    out << "// Written by the build from the tag data (current_html_tool): do not edit.\n"
        << "// The attributes every current element has, each between blanks.\n"
        << "constexpr std::string_view kCommonAttributes =\n    \"" << spaced(common) << "\";\n"
        << "// Each current element: its name and its other attributes, each between blanks.\n"
        << "constexpr TCurrentElement kCurrentElements[] = {\n";
    for (const auto &[name, attributes] : elements) {
        std::set<std::string> own;
        std::set_difference(attributes.begin(), attributes.end(), common.begin(), common.end(),
                            std::inserter(own, own.begin()));
        out << "    {\"" << name << "\", \"" << spaced(own) << "\"},\n";
    }
    out << "};\n";
    // The values of an attribute every element has are the same on each (the
    // tag data's groups): they are written once, for the element "*".
    std::map<std::string, std::set<std::string>> written;
    for (const std::string &name : common) {
        const std::set<std::string> &first = values[elements.begin()->first + " " + name];
        bool same = true;
        for (const auto &[element, attributes] : elements)
            same = same && values[element + " " + name] == first;
        if (!same)
            continue;
        if (!first.empty())
            written["* " + name] = first;
        for (const auto &[element, attributes] : elements)
            values.erase(element + " " + name);
    }
    for (auto &[key, list] : values)
        if (!list.empty())
            written[key] = std::move(list);
    out << "// The current values of attributes, by \"element attribute\" (\"*\" for every\n"
        << "// element), each between blanks, in the order of their keys.\n"
        << "constexpr TCurrentValues kCurrentValues[] = {\n";
    for (const auto &[key, list] : written)
        out << "    {\"" << key << "\", \"" << spaced(list) << "\"},\n";
    out << "};\n";

    // Written only when it changed, so that nothing is built again for nothing.
    const std::string text = out.str();
    {
        std::ifstream old(argv[2], std::ios::binary);
        std::ostringstream was;
        was << old.rdbuf();
        if (old && was.str() == text)
            return 0;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 3;
    }
    return 0;
}
