#pragma once

// An angle in degrees brought into (-180, 180] by whole turns: 540 gives 180,
// -825 gives -105, 190 gives -170. A value that is not finite gives 0.
float degreesWithinHalfTurn(float degrees);
