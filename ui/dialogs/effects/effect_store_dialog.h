#pragma once

#include "ui/dialogs/effects/store_download.h"

#include <QObject>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace core::facade {
class Effects;
}

class QWebView;

namespace ui::dialogs::effects {

class EffectStoreWidget;

// The effect store: the maker's web store of effects in a window of its own, whose download links the window
// fetches itself and hands to the effects catalogue. The application makes one at start-up and keeps it; the
// window is made by the first load and lives as long as this object (closing it only hides it).
//
// Everything the store window reaches lies on the store's origin (see store_address.h): the pages it shows, the
// downloads and the pack pages a caller loads. Links the page opens in a new window go to the desktop's browser
// when they are web addresses. Interface thread only. A null facade shows the store but installs nothing.
class EffectStoreDialog : public QObject
{
public:
    explicit EffectStoreDialog(core::facade::Effects* effects);
    ~EffectStoreDialog() override;

    // Makes the window on the first call, loads the address in it and shows and activates it. An address off the
    // store's origin is not loaded: the window shows the failure page unless a store page was shown before.
    void load(QUrl const& url);
    // Drops the window (later); the next load makes a new one.
    void closeImpl();

    // The window, null before the first load.
    EffectStoreWidget* window() const;
    // For this window and the next one.
    void setLimits(StoreLimits const& limits);

private:
    core::facade::Effects* const m_effects;
    EffectStoreWidget* m_window = nullptr;
    StoreLimits m_limits;
};

class EffectStore;

// The store's top-level window: no parent, no maximise button, at most 940 points wide, on the store's light ground.
class EffectStoreWidget : public QWidget
{
public:
    EffectStoreWidget(EffectStoreDialog* dialog, core::facade::Effects* effects);
    ~EffectStoreWidget() override;

    void load(QUrl const& url);
    EffectStore* store() const { return m_store; }

private:
    void setWindowSettings();
    void createLayout();
    EffectStore* createStore(core::facade::Effects* effects);

    EffectStore* m_store = nullptr;
};

// The store's pages: the waiting page, the web view (made by the first load) and the failure page.
class EffectStore : public QWidget
{
public:
    enum PageId
    {
        LoadingPageId = 0,
        WebViewId = 1,
        FailurePageId = 2,
    };

    EffectStore(core::facade::Effects* effects, QWidget* parent);
    ~EffectStore() override;

    void load(QUrl const& url);
    void setLimits(StoreLimits const& limits);

    // The page shown, or being slid to.
    int currentPage() const;
    // Null before the first load.
    QWebView* webView() const;
    // The downloads under way.
    int downloadsRunning() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::effects
