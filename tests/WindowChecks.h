// Checks that both windows' tests make: a centred window of fixed size, and
// controls that stand where the window's layout table says.
#pragma once

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "gui/Toolkit.h"
#include "gui/qt/Widgets.h"

namespace testing_windows {

inline void ExpectCentredOfFixedSizeWithoutMaximiseButton(const QWidget& window, QSize size) {
  EXPECT_EQ(window.size(), size);
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_EQ(window.maximumSize(), window.size());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Centred to within the frame, whose size the window manager tells only later.
  const QPoint offset = window.geometry().center() - window.screen()->availableGeometry().center();
  EXPECT_LE(std::abs(offset.x()), 4);
  EXPECT_LE(std::abs(offset.y()), 4);
}

// One control as the window's description places it, written out again here
// so that the window's own table is checked against it.
template <class Record>
struct Placed {
  std::variant<gui::Label Record::*, gui::EditBox Record::*, gui::Button Record::*> member;
  const char* text;
  int left, top, width;   // width 0: the label's own
  bool readOnly = false;  // edit boxes
};

// Every control was created in table order, has its text, place and width, the
// font "Tahoma" 11 pixels high, and stays inside the window; edit boxes have a
// border, are read-only as the row says and are on the window-background colour.
template <class Record>
void ExpectLayout(const QWidget& window, Record& record, std::span<const Placed<Record>> rows) {
  std::vector<const QWidget*> created;
  for (const QObject* child : window.children()) {
    if (child->isWidgetType()) created.push_back(static_cast<const QWidget*>(child));
  }
  ASSERT_EQ(created.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Placed<Record>& row = rows[i];
    SCOPED_TRACE(row.text);
    const QString text = QString::fromUtf8(row.text);
    const QWidget* widget = std::visit(
        [&](auto member) -> const QWidget* {
          const auto* w = gui::qt::Widget(record.*member);
          using Widget = std::remove_cv_t<std::remove_pointer_t<decltype(w)>>;
          EXPECT_EQ(w->text(), text);
          if constexpr (std::is_same_v<Widget, QLabel>) {
            EXPECT_EQ(w->size(), w->sizeHint());  // sized to its own text
          } else if constexpr (std::is_same_v<Widget, QLineEdit>) {
            EXPECT_TRUE(w->hasFrame());
            EXPECT_EQ(w->isReadOnly(), row.readOnly);
            EXPECT_EQ(w->palette().color(QPalette::Base),
                      QGuiApplication::palette().color(QPalette::Base));
          }
          return w;
        },
        row.member);
    EXPECT_EQ(widget, created[i]);  // created in table order
    EXPECT_EQ(widget->pos(), QPoint(row.left, row.top));
    if (row.width != 0) {
      EXPECT_EQ(widget->size(), QSize(row.width, 22));
    }
    EXPECT_EQ(widget->font().family(), "Tahoma");
    EXPECT_EQ(widget->font().pixelSize(), 11);
    // Whatever face stands in for Tahoma, no text runs off the window.
    EXPECT_TRUE(window.rect().contains(widget->geometry()));
  }
}

}  // namespace testing_windows
