// Where things are on the play field, in back-buffer pixels: the walls, the
// grid's cells, the ball and the paddle. Everything that moves or collides
// reads its bounds from here.
#pragma once

namespace field {

// The playing area between the side panels; the ball and the paddle stay
// within [WallLeft, WallRight).
constexpr int WallLeft = 161;
constexpr int WallRight = 479;
constexpr int CentreX = 320;

// The grid: 8 columns by 9 rows of 40 x 22 cells, its top-left corner one
// pixel left of the left wall.
constexpr int GridLeft = 160;
constexpr int GridTop = 30;
constexpr int GridColumns = 8;
constexpr int GridRows = 9;
constexpr int CellWidth = 40;
constexpr int CellHeight = 22;

// The ball is a 13 x 13 square; its "centre" is 6 pixels in from its corner.
constexpr int BallSize = 13;
constexpr int BallCentre = 6;
// A ball pushed off something is placed one pixel clear of it.
constexpr int BallClearance = BallSize + 1;

// The paddle's top edge, its height and the depth of the face that bounces.
constexpr int PaddleRow = 420;
constexpr int PaddleHeight = 20;
constexpr int PaddleFaceDepth = PaddleHeight / 2;

// The ball waits on the paddle, centred on the field and resting on the paddle
// row; while it is held it rides the paddle within these bounds.
constexpr int BallStartX = CentreX - BallCentre;
constexpr int BallStartY = PaddleRow - BallSize;
constexpr int HeldBallMinX = 180;
constexpr int HeldBallMaxX = 448;

// Where a lost ball, once past the bottom of the screen, is parked while the prompt waits.
constexpr int ParkedBallX = 320;
constexpr int ParkedBallY = 800;

}  // namespace field
