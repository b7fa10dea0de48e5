// Window positions put on and taken from a real (offscreen) window.
#include "settings/positions.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each stored state is applied to a window that starts minimized, so every case also shows whether
// loading clears that state. Normal and minimized both come back as no state, because a form is
// never restored minimized. Maximized comes back maximized. The out-of-range values 7 and -1 fall
// back to no state.
TEST(FormPositionTest, StatesAsRestored)
{
    struct TCase {
        int Stored;
        Qt::WindowStates Restored;
    };
    const TCase cases[] = {
        {TFormPosition::wsNormal, Qt::WindowNoState},
        {TFormPosition::wsMinimized, Qt::WindowNoState},
        {TFormPosition::wsMaximized, Qt::WindowMaximized},
        {7, Qt::WindowNoState},
        {-1, Qt::WindowNoState},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        TFormPosition position(QStringLiteral("MainForm"));
        position.SetBounds(40, 50, 640, 480, c.Stored);
        QWidget window;
        window.setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(position.LoadPosition(&window));
        EXPECT_EQ(window.windowState(), c.Restored);
        // The stored bounds are checked only when the window is restored unmaximized.
        if (c.Restored == Qt::WindowNoState) {
            EXPECT_EQ(window.geometry(), QRect(40, 50, 640, 480));
        }
    }
}

// A minimized window is saved as normal with its own geometry, 30,40 500x300. A later save while
// maximized overwrites the state, and loading that into a fresh widget maximizes it.
TEST(FormPositionTest, SavedFromTheWindowAMinimisedOneAsNormal)
{
    QWidget window;
    window.setGeometry(30, 40, 500, 300);
    window.setWindowState(Qt::WindowMinimized);
    TFormPosition position(QStringLiteral("ChatForm"));
    // Until a position is saved or set, loading reports false.
    EXPECT_FALSE(position.LoadPosition(&window)); // nothing stored yet
    position.SavePosition(&window);
    EXPECT_TRUE(position.Initialized());
    EXPECT_EQ(position.WindowState(), TFormPosition::wsNormal);
    EXPECT_EQ(QRect(position.Left(), position.Top(), position.Width(), position.Height()), QRect(30, 40, 500, 300));

    window.setWindowState(Qt::WindowMaximized);
    position.SavePosition(&window);
    EXPECT_EQ(position.WindowState(), TFormPosition::wsMaximized);

    QWidget restored;
    ASSERT_TRUE(position.LoadPosition(&restored));
    EXPECT_EQ(restored.windowState(), Qt::WindowMaximized);
}

} // namespace
