// SPDX-License-Identifier: GPL-3.0-or-later
// Where things stand in the game scene and on the title's screens: the actors' walk, the
// door, the balloons and signs, the foreground pieces and the panel. The game, its sequences
// and the replay tool's bot (which reads the sign at the door) take them from here.
#pragma once

#include <cstdint>

// Where the actors walk. A visitor comes from the right along the walk line and stops at the
// door; the runner walks right from the start until it is well past the visitor, then turns
// and comes for it, and takes the visitor at the porch.
constexpr int16_t START_X = 350;         // a new visitor, and the runner at the start
constexpr int16_t VISITOR_Y = 150;       // the walk line of the visitors
constexpr int16_t RUNNER_Y = 130;        // and of the runner
constexpr int16_t VISITOR_STEP = 10;     // how far a visitor walks in a frame
constexpr int16_t RUNNER_STEP = 6;       // and the runner
constexpr int16_t AT_DOOR_X = 95;        // a visitor left of this has reached the door
constexpr int16_t DOOR_X = 94;           // where a visitor waits at the door
constexpr int16_t SIGN_SHOWN_X = 310;    // a walking visitor's sign is drawn from here on
constexpr int16_t QUESTION_END_X = 150;  // the question balloon shows between the door and this
constexpr int16_t RUNNER_TURN_GAP = 100; // the runner turns once this far right of the visitor
constexpr int16_t CAPTURE_X = 134;       // the runner takes a waiting visitor here
// Where the characters go: on the sign of a waiting and of a walking visitor, in the answer
// balloon; the sign of a walking visitor is this far left of its x.
constexpr int16_t WAITING_SIGN_X = 91, WAITING_SIGN_Y = 144;
constexpr int16_t WALKING_SIGN_DX = 5, WALKING_SIGN_Y = 142;
constexpr int16_t ANSWER_BALLOON_X = 95, ANSWER_BALLOON_Y = 93;
constexpr int16_t ANSWER_X = 92, ANSWER_Y = 63;
constexpr int16_t QUESTION_BALLOON_X = 97, QUESTION_BALLOON_Y = 75;
constexpr int16_t QUESTION_X = 68, QUESTION_Y = 54;
constexpr int16_t FOREGROUND_X = 198, FOREGROUND_Y = 162; // the foreground piece on the right
constexpr int16_t WIN_AFTER = 38; // more than this many let in wins the game
// The capture: the visitor taken where it waited (drawn a pixel right of it), then lifted
// with its sign; the extra's overlay.
constexpr int16_t TAKEN_VISITOR_X = 95;
constexpr int16_t LIFTED_VISITOR_X = 114, LIFTED_VISITOR_Y = 134;
constexpr int16_t LIFTED_SIGN_X = 108, LIFTED_SIGN_Y = 127;
constexpr int16_t CAPTURE_OVERLAY_X = 131, CAPTURE_OVERLAY_Y = 117;
// The door's frames, and the foreground piece on the left.
constexpr int16_t DOOR_FRAMES_X = 88, DOOR_FRAMES_Y = 149;
constexpr int16_t FOREGROUND_LEFT_X = 47, FOREGROUND_LEFT_Y = 121;
// The title's, menus' and results' panel, by its bottom right corner.
constexpr int16_t PANEL_X = 116, PANEL_Y = 199;
