#pragma once
// The widget side of a UI engine: its root widget placed in a view of the host's, filling it and
// following its size. Without a view the engine runs headless.
//
//   attachUiEngineView(engine, hostWidget);   // now, or before the entry has set its root
//   attachUiEngineView(engine, nullptr);      // the root leaves the view
class QWidget;
class UiEngine;

// Places the engine's root widget in view (again whenever the entry sets another root); a null
// view detaches it, hidden and without a parent.
void attachUiEngineView(UiEngine &engine, QWidget *view);
// The view the root is placed in; null when headless.
QWidget *uiEngineView(const UiEngine &engine);
// The engine's root as a widget; null when it has none or it is no widget.
QWidget *uiEngineRootWidget(const UiEngine &engine);
