#pragma once
// What the shell's content area shows while the overview screen does not
// exist yet: the planet's name and coordinates over its stock, rebuilt with
// every new planet state.

#include "screens/screen_base.h"

class PlaceholderScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);

protected:
    void build() override;
};
