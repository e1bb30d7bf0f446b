/* A shared library without the entry points of a control library. */
int not_a_control(void)
{
    return 42;
}
