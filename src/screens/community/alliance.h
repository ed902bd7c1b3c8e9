#pragma once
// The alliance screen ("alliance"). Its face follows the server's answer: a
// player in an alliance sees the own alliance (members, the founder's right
// to remove them, leaving, "Rundmail an alle") and the projects the members
// fund together; a player without one sees the alliances to join and the
// form to found one.
//
// It loads its own record, when created and after each of its actions, and
// does not follow the planet state. Only the answer to the newest load is
// taken, and none after the screen was left; a failed load changes nothing.
// The founding form's texts are the screen's own: a refusal keeps them, a
// founded alliance clears them.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

struct ApiResult;

namespace Ui {
class Button;
}

class AllianceScreen : public ScreenBase {
    Q_OBJECT
public:
    // Rows shown before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_MEMBERS = 200;
    static constexpr size_t MAX_ALLIANCES = 100;
    static constexpr size_t MAX_PROJECTS = 12;
    static constexpr size_t MAX_DONORS = 10;
    // What the founding form lets the player type; the server checks the rest.
    static constexpr int MAX_TAG = 5;
    static constexpr int MAX_NAME = 30;
    static constexpr int MAX_DESCRIPTION = 200;

    static QString alliance_path();
    static QString kick_path();
    static QString leave_path();
    static QString found_path();
    static QString join_path(int64_t alliance_id);
    static QString contribute_path(const QString& project_type);

    // "Minenproduktion" and the like; "" for a type the client does not know.
    static QString effect_word(const QString& project_type);
    static QString project_icon(const QString& project_type);
    // "Jetzt: %s %d % · nächste Stufe: %d %" of a project record.
    static QString effect_line(const Json& project);

    explicit AllianceScreen(QWidget* parent = nullptr);

    // The record shown; none until the first answer.
    const std::optional<Json>& record() const { return _record; }
    void load();
    // Takes a record as an answer to a load does, and builds from it.
    void take_record(Json record);

    // "Entfernen" on a member's row: asks, then sends.
    void remove_member(int64_t member_id, const QString& name);
    // "Allianz verlassen": asks, then sends.
    void leave();
    // "Beitreten": at once. Ignored while a join is on its way.
    void join(int64_t alliance_id, const QString& tag);
    // "Gründen": the form's trimmed texts. Locked until the server answered.
    void found();
    bool founding() const { return _founding; }
    // "Spenden" of a project: the donation sheet.
    void open_donation(const Json& project);

protected:
    void build() override;

private:
    void _take(int seq, ApiResult& result);

    void _own(const Json& record);
    void _members(const Json& record, const Json& alliance);
    void _projects(const Json& record);
    void _project(const Json& project);
    void _donors(const Json& record);
    void _list(const Json& record);
    void _form();

    // Sends an action whose answer is told even when the screen was left
    // meanwhile. After it, also after a refusal (the alliance may have
    // changed all the same), the planet state is refreshed when `refresh`
    // and the screen reloads.
    void _act(const QString& path, const Json& body, const QString& success_text, bool refresh);
    void _set_founding(bool on);
    void _founded();

    std::optional<Json> _record;
    int _seq = 0;
    bool _joining = false;
    bool _founding = false;
    // The founding form's content.
    QString _tag, _name, _description;
    // Bumped when a founded alliance empties the form, so a fresh one is made.
    int _form_round = 0;
    QPointer<Ui::Button> _found_button;
};
