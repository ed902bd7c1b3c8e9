#include "widgets/decision_ui.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace DecisionUi {

namespace {

constexpr double OPTION_HEIGHT = 84;

struct Option {
    QString id; // compared and sent as text, whether it came as text or number
    QString label;
    bool risky = false;
    QString hint;
};

std::vector<Option> options_of(const Json& decision)
{
    std::vector<Option> out;
    for (const Json& o : json::arr(decision, "options")) {
        if (!o.is_object())
            continue;
        out.push_back({json::str(o, "id"), json::str(o, "label"), json::boolean(o, "risky"), json::str(o, "hint")});
        if (out.size() == size_t(MAX_OPTIONS))
            break;
    }
    return out;
}

// The option buttons of one sheet. The choice goes once: from the first tap
// on, every button is locked, and the sheet closes with the answer. A sheet
// that stays (another one lies over it) offers the choice again after a
// refusal; after a success there is nothing left to choose.
struct Choosing {
    std::vector<QPointer<Ui::Button>> buttons;
    std::vector<bool> usable;
    bool sent = false;

    void hold(bool on)
    {
        sent = on;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i])
                buttons[i]->setEnabled(!on && usable[i]);
    }
};

void choose(const std::shared_ptr<Choosing>& choosing, const QPointer<QWidget>& content, int64_t decision_id,
            const QString& choice, const std::function<void()>& done)
{
    if (choosing->sent)
        return;
    choosing->hold(true);
    // The server also announces the outcome as a new message, in the words
    // of the answer's title: the store holds that notice back meanwhile, so
    // the outcome is toasted once.
    Game::instance().hold_notices();
    // The store lives for the run: the outcome is told and the state
    // refreshed even when the player closed the sheet meanwhile.
    Api::instance().api_post(decide_path(decision_id), Json{{"choice", json::from_qstring(choice)}},
                             &Game::instance(), [choosing, content, done](const ApiResult& result) {
                                 if (content && Overlay::instance().is_top(content))
                                     Overlay::instance().close_sheet();
                                 else if (!result.ok)
                                     choosing->hold(false);
                                 Game& game = Game::instance();
                                 QString told;
                                 if (result.ok) {
                                     const QString title = json::str(result.data, "title").trimmed();
                                     told = title.isEmpty() ? QStringLiteral("Entschieden") : title;
                                     game.toast(told, QStringLiteral("good"));
                                 } else {
                                     game.toast(result.message, QStringLiteral("error"));
                                 }
                                 game.release_notices(told);
                                 game.refresh();
                                 if (done)
                                     done();
                             });
}

// "Entscheide bis … Uhr" with the option that applies without a choice.
Ui::Label* deadline_line(const Json& decision, const Option& first)
{
    const double deadline = Api::parse_time(json::str(decision, "deadline"));
    const QString text =
        deadline > 0.0
            ? QStringLiteral("Entscheide bis %1 Uhr – sonst gilt „%2“.").arg(Ui::clock(deadline), first.label)
            : QStringLiteral("Entscheide bald – sonst gilt „%1“.").arg(first.label);
    Ui::Label* line = Ui::label(text, 22, Ui::WARN, Qt::AlignLeft, true);
    line->setObjectName(QStringLiteral("decision_deadline"));
    return line;
}

QWidget* option_block(const Option& option, const std::shared_ptr<Choosing>& choosing,
                      const QPointer<QWidget>& content, int64_t decision_id, const std::function<void()>& done)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("decision_option"));
    block->setProperty("option_id", option.id);
    auto* list = Ui::vbox(6);
    block->setLayout(list);
    Ui::Button* pick =
        Ui::button(option.label, option.risky ? QStringLiteral("danger") : QStringLiteral("primary"), OPTION_HEIGHT);
    pick->setObjectName(QStringLiteral("decision_choice"));
    // Without an id there is nothing the server could take.
    pick->setEnabled(!option.id.isEmpty());
    choosing->buttons.emplace_back(pick);
    choosing->usable.push_back(pick->isEnabled());
    const QString id = option.id;
    QObject::connect(pick, &QAbstractButton::clicked, pick,
                     [choosing, content, decision_id, id, done] { choose(choosing, content, decision_id, id, done); });
    list->addWidget(pick);
    if (!option.hint.isEmpty()) {
        Ui::Label* hint = Ui::label((option.risky ? QStringLiteral("Risiko: ") : QStringLiteral("Sicher: ")) + option.hint,
                                    19, Ui::MUTED, Qt::AlignHCenter, true);
        hint->setObjectName(QStringLiteral("decision_hint"));
        list->addWidget(hint);
    }
    return block;
}

// What a decided record shows instead of the options.
Ui::Label* decided_line(const Json& decision, const std::vector<Option>& options)
{
    const QString choice = json::str(decision, "choice");
    QString text = QStringLiteral("Bereits entschieden.");
    if (!choice.isEmpty())
        for (const Option& o : options)
            if (o.id == choice) {
                text = QStringLiteral("Entschieden: %1").arg(o.label);
                break;
            }
    Ui::Label* line = Ui::label(text, 22, Ui::MUTED, Qt::AlignLeft, true);
    line->setObjectName(QStringLiteral("decision_decided"));
    return line;
}

} // namespace

QString decide_path(int64_t decision_id) { return QStringLiteral("/api/expeditions/%1/decide").arg(decision_id); }

void open(const Json& decision, std::function<void()> done)
{
    const Json& record = decision.is_object() ? decision : json::empty_object();
    const Reuse::Suspend own_parts;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("decision_sheet"));
    auto* list = Ui::vbox(14);
    content->setLayout(list);

    Ui::Label* text = Ui::label(json::str(record, "text"), 22, Ui::TEXT, Qt::AlignLeft, true);
    text->setObjectName(QStringLiteral("decision_text"));
    list->addWidget(text);

    const std::vector<Option> options = options_of(record);
    const bool open_record = json::str(record, "status", QStringLiteral("open")) == QLatin1String("open");
    if (!open_record) {
        list->addWidget(decided_line(record, options));
    } else if (options.empty()) {
        Ui::Label* none = Ui::label(QStringLiteral("Für diese Entscheidung gibt es keine Möglichkeiten."), 22,
                                    Ui::MUTED, Qt::AlignLeft, true);
        none->setObjectName(QStringLiteral("decision_decided"));
        list->addWidget(none);
    } else {
        list->addWidget(deadline_line(record, options.front()));
        auto choosing = std::make_shared<Choosing>();
        const QPointer<QWidget> sheet(content);
        const int64_t id = json::integer(record, "id");
        for (const Option& option : options)
            list->addWidget(option_block(option, choosing, sheet, id, done));
    }
    list->addStretch(1);

    const QString title = json::str(record, "title").trimmed();
    Overlay::instance().sheet(title.isEmpty() ? QStringLiteral("Expedition") : title, content, true);
}

} // namespace DecisionUi
