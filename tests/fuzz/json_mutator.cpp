#include "json_mutator.h"

#include <QString>

#include <algorithm>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Fuzz {

namespace {

// Texts that have broken text handling elsewhere: markup a label would
// render, control and direction characters, surrogates, a format string.
const char* const NASTY_TEXTS[] = {
    "<b>fett</b><img src=x onerror=alert(1)>",
    "<table><tr><td>x</td></tr></table>",
    "%s%d%n%1%2",
    "\x1b[31mrot\x1b[0m\t\r\n",
    "\xe2\x80\xae" "gnirtS" "\xe2\x80\xac",          // right-to-left override
    "\xf0\x9f\x9a\x80\xf0\x9f\x92\xa5 Fl\xc3\xb6tte", // emoji and umlaut
    "\xef\xbf\xbf\xef\xbf\xbe",                      // non-characters
    "2026-13-45T25:61:61Z",                          // a time stamp that is none
    "1e999",
    "-0",
    "null",
    "",
    " ",
};

} // namespace

QString JsonMutator::_text()
{
    switch (below(5)) {
    case 0:
        return QString(below(3) == 0 ? 100'000 : 2'000, QChar(u'W'));
    case 1: {
        QString s;
        for (int i = 0, n = 1 + below(40); i < n; ++i)
            s += QChar(char16_t(1 + below(0xD7FF)));
        return s;
    }
    case 2:
        return QString(QChar(u'\0')) + QStringLiteral("nach Null");
    default:
        return QString::fromUtf8(NASTY_TEXTS[below(int(std::size(NASTY_TEXTS)))]);
    }
}

Json JsonMutator::wild_value()
{
    switch (below(16)) {
    case 0: return nullptr;
    case 1: return below(2) == 0;
    case 2: return std::numeric_limits<int64_t>::max();
    case 3: return std::numeric_limits<int64_t>::min();
    case 4: return std::numeric_limits<uint64_t>::max();
    case 5: return 1e308;
    case 6: return -1e308;
    case 7: return std::numeric_limits<double>::denorm_min();
    case 8: return -1;
    case 9: return 0;
    case 10: return 0.5;
    case 11: return Json::array();
    case 12: return Json::object();
    case 13: {
        // Deeper than a record ever goes; past the reader's limit sometimes.
        Json v = 1;
        for (int i = 0, n = below(2) == 0 ? 200 : 300; i < n; ++i)
            v = Json::array({v});
        return v;
    }
    default: return json::from_qstring(_text());
    }
}

Json* JsonMutator::_pick(Json& root)
{
    Json* at = &root;
    for (int depth = 0; depth < 12; ++depth) {
        if (!at->is_structured() || at->empty() || below(4) == 0)
            return at;
        const int i = below(int(at->size()));
        if (at->is_array()) {
            at = &(*at)[size_t(i)];
        } else {
            auto it = at->begin();
            std::advance(it, i);
            at = &it.value();
        }
    }
    return at;
}

void JsonMutator::_edit(Json& root)
{
    Json* node = _pick(root);
    switch (below(10)) {
    case 0:
    case 1:
    case 2:
        *node = wild_value();
        return;
    case 3:
        // A key the client reads, gone.
        if (node->is_object() && !node->empty()) {
            auto it = node->begin();
            std::advance(it, below(int(node->size())));
            node->erase(it);
            return;
        }
        *node = nullptr;
        return;
    case 4:
        // A list that floods: one of its entries many times over.
        if (node->is_array() && !node->empty()) {
            const Json entry = (*node)[size_t(below(int(node->size())))];
            // Within a few megabytes in all, so a flood of floods still fits
            // in memory: the client has its limits, the fuzzer needs its own.
            const qsizetype size = json::dump(entry).size() + 1;
            const int n = int(std::min<qsizetype>(below(3) == 0 ? 20'000 : 2'000,
                                                  std::max<qsizetype>(1, 4 * 1024 * 1024 / size)));
            for (int i = 0; i < n; ++i)
                node->push_back(entry);
            return;
        }
        *node = Json::array();
        return;
    case 5:
        if (node->is_structured())
            node->clear();
        else
            *node = json::from_qstring(QString());
        return;
    case 6:
        // A number off by far, or of the other sign.
        if (node->is_number()) {
            *node = node->get<double>() * (below(2) ? -1e12 : 1e12);
            return;
        }
        *node = wild_value();
        return;
    case 7:
        // A value from elsewhere in the record, where another kind is expected.
        *node = Json(*_pick(root));
        return;
    case 8:
        if (node->is_object() && !node->empty()) {
            auto it = node->begin();
            std::advance(it, below(int(node->size())));
            const std::string key = it.key();
            const Json value = it.value();
            node->erase(it);
            (*node)[key + "_"] = value;
            return;
        }
        *node = json::from_qstring(_text());
        return;
    default:
        *node = json::from_qstring(_text());
        return;
    }
}

namespace {

// Every list of objects in `root`, down to where records go, each before
// the lists inside its entries.
std::vector<Json*> lists_of_objects(Json& root)
{
    std::vector<Json*> lists;
    std::vector<std::pair<Json*, int>> open{{&root, 0}};
    while (!open.empty() && lists.size() < 10'000) {
        auto [node, depth] = open.back();
        open.pop_back();
        if (!node->is_structured() || depth > 12)
            continue;
        if (node->is_array()
            && std::any_of(node->begin(), node->end(), [](const Json& e) { return e.is_object() && !e.empty(); }))
            lists.push_back(node);
        for (Json& child : *node)
            open.emplace_back(&child, depth + 1);
    }
    return lists;
}

} // namespace

Json JsonMutator::thin(const Json& record, int percent)
{
    Json out = record;
    // An entry's own lists come after it here: walked backwards, no edit
    // takes away a list still to be walked.
    const std::vector<Json*> lists = lists_of_objects(out);
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        for (Json& entry : **list) {
            if (!entry.is_object() || entry.empty() || !chance(percent))
                continue;
            auto it = entry.begin();
            std::advance(it, below(int(entry.size())));
            if (it->is_object() && chance(40))
                *it = Json::object();
            else
                entry.erase(it);
        }
    }
    return out;
}

Json JsonMutator::mutate(const Json& record, int max_edits)
{
    Json out = record;
    for (int i = 0, n = 1 + below(std::max(1, max_edits)); i < n; ++i)
        _edit(out);
    return out;
}

} // namespace Fuzz
