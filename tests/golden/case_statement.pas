BEGIN
CASE ch OF 'a'..'z': Lower := TRUE; '0', '1': BEGIN Digit := TRUE; END; ELSE Other := TRUE; END;
END.
