#pragma once

// The program modes of the main window. The ids 7, 9, 11 and 13 count as order modes
// (ETController::isOrderMode) but no mode with these ids is built.
enum ETProgramModeID {
    ModeSuperHomePage = 1,
    ModeHomePage = 2,
    ModeSelectionScreen = 3,
    ModeEdit = 4,
    ModeOrder = 5,
    ModeBudgetOrder = 6,
    ModeGiftEditor = 8,
    ModeCalendarEditor = 10,
    ModeFotoBookEditor = 12,
    ModeCardEditor = 14,
    ModeOrderFinish = 15,
    // currentModeId() while no mode is current.
    ModeNone = 16,
};
