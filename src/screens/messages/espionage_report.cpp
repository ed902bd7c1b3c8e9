/*
 * Turns the data of an espionage message into a column of widgets: a head line, the stock, then
 * one block per section. view() lets shows() check the data first, then walks SECTIONS() and sorts
 * each section into one of three states: not recognised, recognised but empty, or a list that
 * entries() builds. The section table fixes the order, the heading and the name prefix; the report
 * supplies the counts.
 */
#include "screens/messages/espionage_report.h"

#include "screens/messages/reports.h"
#include "ui/reuse.h"
#include "ui/ui.h"

namespace EspionageReport {

namespace {

QLabel* heading(const QString& text)
{
    return Ui::bold(Ui::label(text, 21, Ui::MUTED), 700);
}

// One entry per type in the record's order: icon and "name count".
QWidget* entries(const Json& seen, const QString& prefix)
{
    QWidget* row = Ui::flow_row(18, 8);
    row->setObjectName(QStringLiteral("seen_entries"));
    int shown = 0;
    for (const auto& [key, value] : seen.items()) {
        // Tested before an entry is built, so at most MAX_ENTRIES widgets are made however long
        // the section is.
        if (shown == Reports::MAX_ENTRIES)
            break;
        ++shown;
        const QString type = QString::fromStdString(key);
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("seen_entry"));
        auto* line = Ui::hbox(6);
        entry->setLayout(line);
        line->addWidget(Ui::icon_rect(type, 34), 0, Qt::AlignVCenter);
        // Both texts go in with one arg() call, so a "%2" inside the name is not taken for a place
        // marker.
        line->addWidget(Ui::label(QStringLiteral("%1 %2").arg(Reports::type_name(prefix, type),
                                                              Ui::format_num(json::as_num(value))),
                                  20),
                        0, Qt::AlignVCenter);
        row->layout()->addWidget(entry);
    }
    // size() is unsigned and is converted before the subtraction. With a cap of 10 and 13 types,
    // shown stops at 10 and the line speaks of 3 more.
    const qsizetype more = qsizetype(seen.size()) - shown;
    if (more > 0)
        row->layout()->addWidget(Reports::more_line(more, QStringLiteral("weiterer Eintrag"), QStringLiteral("weitere Einträge")));
    return row;
}

} // namespace

const std::array<Section, 4>& SECTIONS()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::array<Section, 4> sections = {{
        {"ships", QStringLiteral("Schiffe"), QStringLiteral("U_")},
        {"defense", QStringLiteral("Verteidigung"), QStringLiteral("U_")},
        {"buildings", QStringLiteral("Gebäude"), QStringLiteral("B_")},
        {"research", QStringLiteral("Forschung"), QStringLiteral("R_")},
    }};
    return sections;
}

bool shows(const Json& data)
{
    if (!data.is_object())
        return false;
    // A missing key, a null and an array all give false; view() relies on that when it calls
    // find() on the report.
    const auto it = data.find("report");
    return it != data.end() && it->is_object();
}

QWidget* view(const Json& data)
{
    if (!shows(data))
        return nullptr;
    // Needs a name: a temporary would be gone at once, while this one lasts until view() returns
    // and so covers each widget built below.
    const Reuse::Suspend own_parts;
    const Json& report = json::obj(data, "report");
    // Made without a parent, so the caller has to place it in a layout or delete it.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("espionage_report"));
    auto* list = Ui::vbox(12);
    view->setLayout(list);

    // One pass, so a planet named "%2" stays as it came.
    Ui::Label* head = Ui::label(QStringLiteral("%1 [%2] · Besitzer: %3")
                                    .arg(json::str(data, "planet"), json::str(data, "coords"),
                                         json::str(data, "owner", QStringLiteral("?"))),
                                22, Ui::TEXT, Qt::AlignLeft, true);
    head->setObjectName(QStringLiteral("espionage_head"));
    Ui::bold(head, 600);
    list->addWidget(head);

    list->addWidget(heading(QStringLiteral("Rohstoffe")));
    list->addWidget(Ui::cost_row(json::obj(report, "resources"), Json::object(), 21));

    for (const Section& section : SECTIONS()) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("section_") + QString::fromLatin1(section.key));
        auto* lines = Ui::vbox(6);
        block->setLayout(lines);
        // A key the probes did not reach is missing; anything but an object
        // tells no more than that.
        const auto found = report.find(section.key);
        const bool seen = found != report.end() && found->is_object();
        if (!seen) {
            Ui::Label* unseen = Ui::label(
                QStringLiteral("%1: nicht erkannt – mehr Sonden oder Spionagetechnik").arg(section.heading), 20,
                Ui::MUTED, Qt::AlignLeft, true);
            unseen->setObjectName(QStringLiteral("not_seen"));
            lines->addWidget(unseen);
        } else {
            lines->addWidget(heading(section.heading));
            // An empty object is a finding of its own: the probes saw the section and nothing was
            // there. It must not fall into the "nicht erkannt" case, which asks for more probes.
            if (found->empty()) {
                Ui::Label* none = Ui::label(QStringLiteral("keine"), 20, Ui::MUTED);
                none->setObjectName(QStringLiteral("none_seen"));
                lines->addWidget(none);
            } else {
                lines->addWidget(entries(*found, section.prefix));
            }
        }
        list->addWidget(block);
    }
    return view;
}

} // namespace EspionageReport
