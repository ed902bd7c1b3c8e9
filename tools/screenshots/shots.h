#pragma once
// The screenshot tour: every file of this folder registers pages with
// SHOT_PAGE; main() runs them all (or those named on the command line) and
// each page writes PNGs through save_shot.

#include <QSize>
#include <QString>

#include <functional>

class QWidget;
class ScreenBase;

struct ShotContext {
    QString out_dir;
    QSize portrait{720, 1280};
    QSize landscape{1920, 1080};
};

// Lays the widget out at `size` pixels, renders it (with the starfield
// behind it when `backdrop`) and writes out_dir/<name>.png.
void save_shot(const ShotContext& ctx, QWidget* widget, const QString& name, QSize size,
               bool backdrop = true);

// Saves `host` as `name`, `width` wide and as tall as the whole column of
// `screen` (at least `at_least`).
void save_whole(const ShotContext& ctx, QWidget* host, const ScreenBase& screen, const QString& name, int width,
                int at_least = 0);

struct ShotRegistrar {
    ShotRegistrar(const char* name, void (*page)(const ShotContext&));
};

#define SHOT_PAGE(fn)                                                                    \
    static void fn(const ShotContext&);                                                  \
    static const ShotRegistrar fn##_registrar(#fn, fn);                                  \
    static void fn(const ShotContext& ctx)
