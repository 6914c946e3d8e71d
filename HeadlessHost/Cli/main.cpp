// main.cpp - the flatcard-host command line.
int main()
{
    return 0;
}
