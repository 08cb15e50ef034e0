/*
 * Scores and ranks searchable objects against free text. The text is decoded to code points and
 * case-folded one code point to one. Each text property, and each array element, is scored for the
 * whole query and for each of its space-separated words. Objects with a positive total are sorted
 * by score, and the first few indexes are returned. getObjectsInArray maps those indexes back to
 * the caller's shared pointers.
 */
#include "corekit/WyvoObjectSearch.hpp"

#include <algorithm>

#include <unicode/uchar.h>

namespace wyvo {

namespace {

// A byte that is not part of well-formed UTF-8 stands for itself as a lone low surrogate (U+DC80..U+DCFF):
// it counts as one unit, matches only the same byte, and no case rule touches it.
char32_t strayByte(unsigned char c) { return 0xDC00 + c; }

// Code points of UTF-8 text.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes 0x80..0xBF cannot start a sequence, and 0xF8 and above are not UTF-8 lead bytes.
        // Both give -1, which marks the byte as stray.
        const int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : c >= 0x80 ? -1 : 0;
        char32_t cp = extra <= 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool good = extra >= 0;
        for (int k = 1; good && k <= extra; ++k) {
            // A sequence cut short by the end of the text, or by a byte that is not 10xxxxxx,
            // makes the lead byte stray.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) good = false;
            else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!good) {
            out.push_back(strayByte(c));
            // Only the lead byte is consumed. Any continuation bytes after it are then read as
            // stray bytes of their own.
            ++i;
        } else {
            out.push_back(cp);
            i += extra + 1;
        }
    }
    return out;
}

// Unicode simple case folding (one code point to one), so that every script's capitals and small letters
// compare equal and positions in the folded text are positions in the original.
char32_t fold(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::size_t utf16Length(const std::u32string& s, std::size_t count) {
    std::size_t n = 0;
    // Code points above U+FFFF count as two units, so positions and lengths match UTF-16 indexing.
    for (std::size_t i = 0; i < count && i < s.size(); ++i) n += s[i] >= 0x10000 ? 2 : 1;
    return n;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    const auto x = decode(a), y = decode(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold(x[i]) != fold(y[i])) return false;
    }
    return true;
}

std::string trimSpacesAndTabs(const std::string& s) {
    // Only spaces and tabs are trimmed; other whitespace stays part of the text.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= lets the final word, ending at the text's end, be taken. start then passes the size
    // and the loop stops.
    while (start <= s.size()) {
        auto end = s.find(' ', start);
        if (end == std::string::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));  // empty words are skipped
        start = end + 1;
    }
    return out;
}

}  // namespace

float WyvoObjectSearch::getScoreForString(const std::string& value, const std::string& property,
                                          const std::string& pattern, const std::vector<std::string>& highRankProperties) {
    const auto v = decode(value);
    const auto p = decode(pattern);
    // A pattern longer than the value cannot occur in it, so it scores 0, as does any empty text.
    if (p.empty() || v.empty() || p.size() > v.size()) return 0;
    std::u32string fv(v.size(), 0), fp(p.size(), 0);
    std::transform(v.begin(), v.end(), fv.begin(), fold);
    std::transform(p.begin(), p.end(), fp.begin(), fold);
    const auto at = fv.find(fp);
    if (at == std::u32string::npos) return 0;
    const float pos = static_cast<float>(utf16Length(v, at));
    const float len = static_cast<float>(utf16Length(v, v.size()));
    const float plen = static_cast<float>(utf16Length(p, p.size()));
    // The score is 2 for a prefix match, else 1, plus the earliness of the match and the pattern's
    // share of the value. For "cof" in "Coffee Shop" this gives 2 + 1 + 3/11 ≈ 3.27.
    float score = (at == 0 ? 2.0f : 1.0f) + (1.0f - pos / len) + plen / len;
    for (const auto& entry : highRankProperties) {
        if (equalNoCase(property, entry)) score += 1.0f;
        // The prefix bonus is added once per listed entry, apart from the name check.
        if (at == 0) score += 1.0f;
    }
    return score;
}

std::vector<std::size_t> WyvoObjectSearch::rank(const std::vector<const WyvoSearchable*>& objects,
                                                const std::string& text,
                                                const std::optional<std::vector<std::string>>& highRankProperties,
                                                std::optional<long long> maxResults) {
    const std::string trimmed = trimSpacesAndTabs(text);
    // A query of only spaces and tabs finds nothing.
    if (trimmed.empty()) return {};
    const std::vector<std::string> high = highRankProperties.value_or(std::vector<std::string>{});
    const auto parts = words(trimmed);

    struct Entry {
        float score;
        std::size_t index;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        const auto properties = objects[i]->searchableProperties();
        if (properties.empty()) continue;
        float total = 0;
        auto scoreText = [&](const std::string& value, const std::string& name) {
            total += getScoreForString(value, name, trimmed, high);
            // A one-word query is scored twice per value, once as the whole text and once as its
            // word.
            for (const auto& w : parts) total += getScoreForString(value, name, w, high);
        };
        for (const auto& [name, value] : properties) {
            if (value.kind == WyvoPropertyValue::Kind::Text) {
                scoreText(value.text, name);
            } else if (value.kind == WyvoPropertyValue::Kind::Array) {
                for (const auto& element : value.array) {
                    if (element) scoreText(*element, name);
                }
            }
        }
        // Objects with no match anywhere are left out entirely.
        if (total > 0) entries.push_back({total, i});
    }
    // The stable sort keeps equal scores in input order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    // The default is 3 results; a negative limit gives none.
    long long limit = maxResults.value_or(3);
    if (limit < 0) limit = 0;
    const std::size_t n = std::min<std::size_t>(entries.size(), static_cast<std::size_t>(limit));
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < n; ++k) out.push_back(entries[k].index);
    return out;
}

std::vector<std::shared_ptr<const WyvoSearchable>> WyvoObjectSearch::getObjectsInArray(
    const std::vector<std::shared_ptr<const WyvoSearchable>>& objects, const std::string& text,
    const std::optional<std::vector<std::string>>& highRankProperties, std::optional<long long> maxResults) {
    std::vector<const WyvoSearchable*> raw;
    for (const auto& o : objects) raw.push_back(o.get());
    std::vector<std::shared_ptr<const WyvoSearchable>> out;
    for (auto i : rank(raw, text, highRankProperties, maxResults)) out.push_back(objects[i]);
    return out;
}

}  // namespace wyvo
