// Screenshot pages of the research screen, each in portrait (with a tall
// "_all" picture of the whole column) and landscape: a running job with
// queued ones, some started on other planets; fields still locked; and a
// planet without a lab. Built from the full fixture state.

#include "screen_stage.h"

#include "app/layout_steps.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/research.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>

#include <memory>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

Json& record_of(Json& state, const char* type)
{
    for (Json& r : state["researchItems"])
        if (r["type"] == type)
            return r;
    state["researchItems"].push_back({{"type", type}});
    return state["researchItems"].back();
}

void shoot(const ShotContext& ctx, const char* name, const Json& state)
{
    shoot_screen<Research>(ctx, QString::fromLatin1(name), state);
}

} // namespace

SHOT_PAGE(research_queue)
{
    Json s = full_fixture();
    // Three jobs: the running one here, the next two in other labs.
    Json& q = s["researchQueue"];
    while (q.size() > 3)
        q.erase(q.size() - 1);
    shoot(ctx, "research_queue", s);
}

SHOT_PAGE(research_locked)
{
    Json s = full_fixture();
    s["researchQueue"] = Json::array();
    record_of(s, "plasmaTech")["missing"] = {{{"kind", "research"}, {"type", "ionTech"}, {"level", 15}},
                                             {{"kind", "building"}, {"type", "researchLab"}, {"level", 12}}};
    record_of(s, "hyperDrive")["missing"] = {{{"kind", "research"}, {"type", "energyTech"}, {"level", 18}}};
    record_of(s, "astrophysics")["missing"] = {{{"kind", "research"}, {"type", "espionageTech"}, {"level", 6}}};
    s["resources"] = {{"ore", 60000}, {"silicon", 90000}, {"helium", 10000}};
    shoot(ctx, "research_locked", s);
}

SHOT_PAGE(research_no_lab)
{
    Json s = full_fixture();
    s["levels"]["researchLab"] = 0;
    shoot(ctx, "research_no_lab", s);
}
