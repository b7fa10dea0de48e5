#pragma once
// The widget side of localisation: texts widgets keep outside their Qt properties (combo-box and
// list items, header texts of views, tab captions), and the walk that localises a window with
// the frames inside it.

#include <QtGlobal>

class QWidget;
struct QMetaObject;

// Registers the widget adapter with the component texts; calling it again does nothing.
void InstallWidgetTexts();

// `LocalizeControls`: each frame inside (a class declaring kLocalizeRootInfo) first localises
// its own children and then itself up to the oldest class declaring the marker; then the
// container itself is localised up to `LastClass` (QObject when null). Separate windows inside
// are left to localise themselves.
void LocalizeControls(QWidget* Container, const QMetaObject* LastClass = nullptr);
