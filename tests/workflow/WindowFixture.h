#pragma once

#include "printer/TrelPrinterTypeMgr.h"
#include "workflow/TrelMainWidget.h"

#include <QSurfaceFormat>
#include <QTest>

#include <memory>

namespace TrelWindowFixture {

// The window's tests draw through a depth buffer on a KOVA tray, like the application.
inline void prepare(int stencilBits = 0)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    if (stencilBits > 0)
        format.setStencilBufferSize(stencilBits);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

// The central widget as the window starts it, in the file step, shown; null when the
// platform never exposes it.
inline std::unique_ptr<TrelMainWidget> shownWidget()
{
    auto widget = std::make_unique<TrelMainWidget>();
    widget->init();
    widget->changeState(TrelMainWidget::WorkFlowFile);
    widget->resize(1024, 700);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get()))
        return nullptr;
    return widget;
}

} // namespace TrelWindowFixture
