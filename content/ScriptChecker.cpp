/*
 * Checks one animation script given as XML text and adds a line to the report for each problem
 * found. check() first reads the whole document into a main sequence and a map of items by id,
 * then tests references, parameter counts and named resources against SceneNeeds, and last hands
 * the map to findCycles(). Because reading comes before testing, an item may refer to one defined
 * further down.
 */
#include "content/ScriptChecker.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "content/SceneNeeds.h"

namespace content {

namespace {

// Parameters stay as text, since their meaning depends on the type: an id, a file name, a number.
struct Item {
    std::string type;
    std::vector<std::string> parameters;
};

// Decimal text the way the controller reads it: leading digits, anything else stops.
int decimal(const std::string& text) { return std::atoi(text.c_str()); }

// Depth-first walk over the id-listing items; reports each cycle once, at the item where it
// closes.
void findCycles(const std::map<int, Item>& items, const std::string& where, CheckReport& report) {
    // Ids not seen yet read as 0, because operator[] creates a missing entry with that value.
    std::map<int, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<int> path;
    std::function<void(int)> visit = [&](int id) {
        state[id] = 1;
        path.push_back(id);
        const Item& item = items.at(id);
        const ActionNeed* need = SceneNeeds::action(item.type);
        if (need && need->listsIds) {
            for (const std::string& p : item.parameters) {
                const int next = decimal(p);
                // A link to a missing item is passed over here; check() has already reported it,
                // and items.at() would throw on it.
                if (!items.count(next)) continue;
                // The target is still on the current path, so following the link would lead round
                // again. An item already done is no cycle: two sequences may share one.
                if (state[next] == 1) {
                    std::string loop;
                    bool on = false;
                    for (int step : path) {
                        // Drops the steps that lead up to the loop. With 1, 2, 3 on the path and
                        // item 3 naming 2, the report reads "2 -> 3 -> 2".
                        if (step == next) on = true;
                        if (on) loop += std::to_string(step) + " -> ";
                    }
                    report.add(where, "action cycle " + loop + std::to_string(next));
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        }
        path.pop_back();
        state[id] = 2;
    };
    // Starts from every item, not just those in the main sequence, so a cycle nothing leads to is
    // found as well.
    for (const auto& entry : items)
        if (state[entry.first] == 0) visit(entry.first);
}

}  // namespace

void ScriptChecker::check(const std::string& xml, const std::string& where, const Names& names, CheckReport& report) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        report.add(where, "not XML");
        return;
    }
    std::vector<int> mainSequence;
    std::map<int, Item> items;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Name();
        // The tag is matched exactly as spelled here, which is also how ScriptMaker::toXml writes
        // it.
        if (name == "mainSequnce") {
            for (const tinyxml2::XMLElement* p = e->FirstChildElement(); p; p = p->NextSiblingElement())
                mainSequence.push_back(decimal(p->Attribute("par") ? p->Attribute("par") : ""));
        } else if (name == "actions") {
            for (const tinyxml2::XMLElement* i = e->FirstChildElement(); i; i = i->NextSiblingElement()) {
                const int id = decimal(i->Attribute("id") ? i->Attribute("id") : "");
                if (items.count(id)) report.add(where, "item " + std::to_string(id) + " is defined twice");
                Item item;
                item.type = i->Attribute("type") ? i->Attribute("type") : "";
                for (const tinyxml2::XMLElement* p = i->FirstChildElement(); p; p = p->NextSiblingElement())
                    item.parameters.push_back(p->Attribute("par") ? p->Attribute("par") : "");
                // The later of two items with one id wins, so the checks below see that one alone.
                items[id] = item;
            }
        }
    }
    if (mainSequence.empty()) report.add(where, "has an empty main sequence");
    for (int id : mainSequence)
        if (!items.count(id))
            report.add(where, "the main sequence names item " + std::to_string(id) + ", which does not exist");
    for (const auto& [id, item] : items) {
        const std::string label = "item " + std::to_string(id);
        const ActionNeed* need = SceneNeeds::action(item.type);
        if (!need) {
            report.add(where, label + " has the unknown action type '" + item.type + "'");
            // Without a table row there is no count or id rule to test against.
            continue;
        }
        const int count = int(item.parameters.size());
        // "moveTo" with 2 parameters is reported as needing 3; "spawnAction" passes with 1 or 5
        // but not with 0.
        if (need->minimum ? count < need->count : count != need->count)
            report.add(where, label + " ('" + item.type + "') has " + std::to_string(count) + " parameters, needs " +
                                  (need->minimum ? "at least " : "") + std::to_string(need->count));
        if (need->listsIds)
            for (const std::string& p : item.parameters)
                if (!items.count(decimal(p))) report.add(where, label + " names item " + p + ", which does not exist");
        const bool plays = item.type == "playAnimationCallFuncND" || item.type == "playAnimationCallFuncDelay";
        // The count guards parameters[0], and a caller that leaves names.animation empty skips
        // this test. The file test below works the same way.
        if (plays && count >= 1 && names.animation && !names.animation(item.parameters[0]))
            report.add(where, label + " plays '" + item.parameters[0] + "', which has no export for every gender");
        if ((item.type == "playSoundEffect" || item.type == "showSayDlg") && count >= 1 && names.file &&
            !names.file(item.parameters[0]))
            report.add(where, label + " names the file '" + item.parameters[0] + "', which does not exist");
    }
    findCycles(items, where, report);
}

}  // namespace content
