# corvimo_precompile(target [WIDGETS] [TESTS] [QTEST])
# Precompiled headers: the Qt and test headers that nearly every file of a target includes are
# parsed once for the target instead of once per file. WIDGETS, TESTS and QTEST add the widget,
# GoogleTest and Qt Test headers for targets that link those libraries. CORVIMO_PCH=OFF leaves
# them out (to find a file that forgets an include it needs).
option(CORVIMO_PCH "Precompile the common Qt and test headers" ON)

function(corvimo_precompile target)
    cmake_parse_arguments(P "WIDGETS;TESTS;QTEST" "" "" ${ARGN})
    if(NOT CORVIMO_PCH OR NOT TARGET ${target})
        return()
    endif()
    set(headers <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
                <QStringList> <QVariant> <algorithm> <functional> <memory> <vector>)
    if(P_WIDGETS)
        list(APPEND headers <QAction> <QApplication> <QComboBox> <QKeyEvent> <QLabel> <QLineEdit>
                            <QPushButton> <QTimer> <QWidget>)
    endif()
    if(P_TESTS)
        list(APPEND headers <gtest/gtest.h> <QTemporaryDir>)
    endif()
    if(P_QTEST)
        list(APPEND headers <QTest>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
