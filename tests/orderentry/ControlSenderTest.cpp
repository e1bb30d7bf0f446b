#include "ControlStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

// A handler shared by several controls learns which one's event runs it,
// also inside a chain of handlers and after one of them threw; a key-press
// handler sees the typed character.
TEST(ControlSender, SharedHandlersKnowTheirControl)
{
    ControlStore c;
    c.add(u"A"_s, ControlKind::Edit);
    c.add(u"B"_s, ControlKind::Edit);
    c.add(u"Box"_s, ControlKind::CheckBox);
    QStringList seen;
    c.define(u"Shared"_s, [&] { seen.append(c.sender() + u':' + (c.key().isNull() ? u"-"_s : QString(c.key()))); });
    c.define(u"BoxClick"_s, [&] {
        seen.append(c.sender());
        c.operatorEvent(ControlStore::Event::Exit, u"B"_s);
        seen.append(c.sender());
    });
    c.define(u"Throws"_s, [] { throw std::runtime_error("failed"); });
    for (const QString &name : {u"A"_s, u"B"_s}) {
        c.on(ControlStore::Event::Exit, name, u"Shared"_s);
        c.on(ControlStore::Event::KeyPress, name, u"Shared"_s);
    }
    c.on(ControlStore::Event::Click, u"Box"_s, u"BoxClick"_s);

    c.operatorEvent(ControlStore::Event::Exit, u"A"_s);
    c.keyPress(u"B"_s, u'7');
    c.setChecked(u"Box"_s, true);
    c.run(u"Shared"_s);
    EXPECT_THROW(c.runFor(u"Throws"_s, u"A"_s), std::runtime_error);
    c.run(u"Shared"_s);
    c.runFor(u"Shared"_s, u"ED_R_HSA_99"_s);
    EXPECT_EQ(seen, (QStringList{u"A:-"_s, u"B:7"_s, u"Box"_s, u"B:-"_s, u"Box"_s, u":-"_s, u":-"_s,
                                 u"ED_R_HSA_99:-"_s}));
    // a control without a key-press handler runs nothing
    c.keyPress(u"Box"_s, u'x');
    EXPECT_EQ(seen.size(), 8);
}
