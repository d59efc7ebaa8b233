BEGIN
x := 1;
