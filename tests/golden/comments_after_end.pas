BEGIN
END. { same line }
{ after }

(* and more
   of it *)
// the last
