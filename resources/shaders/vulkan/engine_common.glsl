// Helpers shared by the engine's compute functions.

bool insideImage(ivec2 position, ivec2 size)
{
    return position.x < size.x && position.y < size.y;
}
